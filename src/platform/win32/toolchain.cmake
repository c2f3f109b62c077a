# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
# The win32-threads compiler is preferred: nothing here uses threads, and it
# never pulls in the winpthread DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROTLINE_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${ROTLINE_MINGW_TRIPLE}-g++-win32 ${ROTLINE_MINGW_TRIPLE}-g++
  REQUIRED)
find_program(CMAKE_AR NAMES ${ROTLINE_MINGW_TRIPLE}-gcc-ar-win32 ${ROTLINE_MINGW_TRIPLE}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${ROTLINE_MINGW_TRIPLE}-gcc-ranlib-win32
  ${ROTLINE_MINGW_TRIPLE}-ranlib REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${ROTLINE_MINGW_TRIPLE}-objdump REQUIRED)
find_program(CMAKE_OBJCOPY NAMES ${ROTLINE_MINGW_TRIPLE}-objcopy REQUIRED)
find_program(CMAKE_NM NAMES ${ROTLINE_MINGW_TRIPLE}-nm REQUIRED)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ROTLINE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
