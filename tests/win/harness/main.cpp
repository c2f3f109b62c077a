// The Wine tests' main, which also makes and removes the run's prefix for the
// fixture that ctest runs before and after them:
//   win_tests --make-prefix | --remove-prefix | <GoogleTest options>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "wine.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--make-prefix") {
        std::string problem = MakeWinePrefix();
        if (!problem.empty())
            std::fprintf(stderr, "%s\n", problem.c_str());
        return problem.empty() ? 0 : 1;
    }
    if (argc == 2 && std::string(argv[1]) == "--remove-prefix") {
        RemoveWinePrefix();
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
