# The source lists more than one build compiles, relative to the source tree.
# Included by the main CMakeLists.txt and by the Windows build (its own project,
# src/platform/win32/CMakeLists.txt), so that a file added here is in both.

# The portable core: only the language itself, the same sources in every
# program but for the layout of its executable format (src/selfupdate/layout_*.cpp).
set(ROTLINE_PORTABLE_CORE_SOURCES
  src/common/openmode.cpp src/common/shortstr.cpp
  src/driver/commandline.cpp src/driver/runend.cpp src/driver/environment.cpp
  src/driver/ioresult.cpp
  src/driver/joinedtext.cpp src/driver/listview.cpp src/driver/ownoutput.cpp src/driver/recordfile.cpp src/driver/rotate.cpp src/driver/run.cpp
  src/driver/screens.cpp src/driver/target.cpp src/driver/textfile.cpp
  src/messages/catalogue.cpp src/messages/decode.cpp
  src/screen/console.cpp src/screen/cursor.cpp src/screen/direct.cpp src/screen/geometry.cpp
  src/screen/scroll.cpp
  src/selfupdate/exepath.cpp src/selfupdate/mzposition.cpp src/selfupdate/persist.cpp)

# The emulated PC, which knows no operating system, under the Linux and the
# Windows host alike; the program's line on standard error (hosted/endwords.cpp)
# goes with each program's entry.
set(ROTLINE_PC_SOURCES
  src/platform/hosted/cp437.cpp src/platform/hosted/finishrun.cpp src/platform/hosted/imagefailure.cpp src/platform/hosted/imagereplacement.cpp
  src/platform/pc/keptend.cpp
  src/platform/hosted/showscreen.cpp src/platform/pc/environment.cpp src/platform/pc/files.cpp
  src/platform/pc/locks.cpp src/platform/pc/memory.cpp src/platform/hosted/numbers.cpp
  src/platform/hosted/output.cpp src/platform/pc/ownimage.cpp src/platform/pc/programblocks.cpp
  src/platform/hosted/runerror.cpp
  src/platform/hosted/screenblock.cpp src/platform/hosted/screentext.cpp src/platform/pc/sound.cpp
  src/platform/pc/startup.cpp src/platform/pc/vectorscan.cpp src/platform/hosted/textsink.cpp
  src/platform/hosted/usagetext.cpp src/platform/pc/video.cpp)

# The emulated PC's test hooks (video set-up, fault injection, screen dumps),
# in test builds only: a build without ROTLINE_TESTING does not list them. Each
# host adds its own.
if(ROTLINE_TESTING)
  set(ROTLINE_PC_TEST_SOURCES
    src/platform/testing/pc/faults.cpp src/platform/testing/pc/testhooks.cpp
    src/platform/testing/pc/testmachine.cpp)
endif()
