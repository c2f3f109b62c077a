// The screen through the real VGA BIOS of QEMU's machine: 40 and 80 columns,
// 25, 43 and 50 rows, each cell and the cursor as the Linux build leaves them
// on the same geometry.
#include <gtest/gtest.h>

#include "harness/dos_runner.h"
#include "harness/freedos.h"
#include "support/golden.h"

namespace {

struct Geometry {
    std::string name;
    std::vector<std::string> prep;
    int columns, rows;
};

void PrintTo(const Geometry& g, std::ostream* out) {
    *out << g.name;
}

class FreeDosScreens : public testing::TestWithParam<Geometry> {};

// QEMU's VGA BIOS keeps 400 scan lines whatever a program selects, so the
// 43 rows of an EGA's 350 are not to be had: its 8x14 font gives 28.
INSTANTIATE_TEST_SUITE_P(Vga, FreeDosScreens,
                         testing::Values(Geometry{"Columns80Rows25", {}, 80, 25},
                                         Geometry{"Columns40Rows25", {"\\PREP.EXE MODE 1"}, 40, 25},
                                         Geometry{"Columns80Rows28", {"\\PREP.EXE FONT14"}, 80, 28},
                                         Geometry{"Columns80Rows50", {"\\PREP.EXE FONT8"}, 80, 50}),
                         [](const testing::TestParamInfo<Geometry>& info) {
                             return info.param.name;
                         });

} // namespace

TEST_P(FreeDosScreens, TheScreenHasTheBiossGeometryAndTheLinuxBuildsCells) {
    const Geometry& g = GetParam();
    CrossScenario done;
    done.name = g.name;
    done.list = DosLines({"alpha", "beta"});
    done.files["DATA\\STORE.DAT"] = MakeTargetRecord(512, "old");
    done.dosPrep = g.prep;
    done.dosPrep.push_back("\\PREP.EXE FILL");
    done.hostedVideo = "adapter=vga,mode=" + std::string(g.columns == 40 ? "1" : "3") +
                       ",cols=" + std::to_string(g.columns) + ",rows=" + std::to_string(g.rows);
    CrossScenario fatal = done;
    fatal.name += ", no target";
    fatal.files.clear();
    FreeDos dos;
    std::vector<CrossEnds> ends = RunOnDosMachine({done, fatal}, dos);
    for (const CrossEnds& end : ends) {
        ExpectSameEnds(end.onLinux[0], end.other[0], kShownByDos);
        ASSERT_TRUE(end.other[0].screen);
        EXPECT_EQ(end.other[0].screen->columns, g.columns);
        EXPECT_EQ(end.other[0].screen->rows, g.rows);
    }
    EXPECT_EQ(ends[0].other[0].exitCode, 0);
    EXPECT_EQ(ends[1].other[0].exitCode, 1);
    if (g.columns == 80) {
        EXPECT_TRUE(
            SameScreen(*ends[0].other[0].screen, Relaid(GoldenScreen("completion"), 80, g.rows)));
    }
}
