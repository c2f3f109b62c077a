# musl (Debian `musl-dev`) for a static program built by GCC: its headers, its
# C library and start files, and GCC's own parts that a program needs whatever
# its C library, each named directly, since GCC's driver knows only the
# system's C library. Included by the main CMakeLists.txt, which decides
# whether the shipped program is built this way. Sets
#   ROTLINE_MUSL_COMPILE_OPTIONS  musl's headers and GCC's, no others
#   ROTLINE_MUSL_START_OPTIONS    the start files, linked before the program's objects
#   ROTLINE_MUSL_LINK_LIBRARIES   the libraries and closing start files, after them

find_path(ROTLINE_MUSL_INCLUDE_DIR stdio.h
  PATHS /usr/include/x86_64-linux-musl /usr/lib/musl/include /usr/local/musl/include
  NO_DEFAULT_PATH)
find_path(ROTLINE_MUSL_LIB_DIR libc.a rcrt1.o
  PATHS /usr/lib/x86_64-linux-musl /usr/lib/musl/lib /usr/local/musl/lib NO_DEFAULT_PATH)
if(NOT ROTLINE_MUSL_INCLUDE_DIR OR NOT ROTLINE_MUSL_LIB_DIR)
  message(FATAL_ERROR "musl's headers and libraries not found: install musl-dev "
    "(scripts/setup.sh does), or configure with -DROTLINE_STATIC_MUSL=OFF")
endif()

# GCC's parts: the headers of its built-ins (stddef.h, the vector intrinsics),
# the files that run the program's constructors and destructors, and libgcc.
foreach(part include crtbeginS.o crtendS.o libgcc.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${part}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(MAKE_C_IDENTIFIER "${part}" name)
  set(GCC_${name} ${found})
endforeach()

set(ROTLINE_MUSL_COMPILE_OPTIONS
  -nostdinc                            # none of the system C library's headers
  -nostdinc++                          # nor C++'s, which are made for that library
  -isystem${ROTLINE_MUSL_INCLUDE_DIR}  # musl's headers first,
  -isystem${GCC_include}               # then GCC's built-ins' (stddef.h, intrinsics)
  -fPIE)                               # code for a position-independent program

# Position independent, as Debian builds every program: loaded at a random
# address with no loader, the program relocating itself at its entry.
set(ROTLINE_MUSL_START_OPTIONS
  -nostdlib                            # no start file or library GCC would choose
  -static-pie                          # no loader, no shared library, any address
  ${ROTLINE_MUSL_LIB_DIR}/rcrt1.o      # musl's entry point that relocates the program
  ${ROTLINE_MUSL_LIB_DIR}/crti.o       # the heads of .init and .fini
  ${GCC_crtbeginS_o})                  # GCC's start of the constructor tables

# Nothing but musl's C library is linked, between musl's start files and GCC's,
# in the order a C program has them: libgcc and the C library call each other.
set(ROTLINE_MUSL_LINK_LIBRARIES
  -Wl,--start-group ${GCC_libgcc_a} ${ROTLINE_MUSL_LIB_DIR}/libc.a -Wl,--end-group
  ${GCC_crtendS_o}                     # GCC's end of the constructor tables
  ${ROTLINE_MUSL_LIB_DIR}/crtn.o)      # the tails of .init and .fini
