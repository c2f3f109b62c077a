# How a real-mode DOS program is compiled and linked with the machine's own g++
# and binutils. Included by the DOS program's build and by the DOS test suite.

set(ROTLINE_DOS_COMPILE_FLAGS
  -m16                          # 32-bit code prefixed for a 16-bit segment (.code16gcc)
  -march=i386                   # nothing newer than a 386: no cmov, no SSE
  -mregparm=3                   # the first three arguments in EAX, EDX, ECX
  -Oz                           # the smallest code, even where slower: all of it lives in one 64 KiB segment
  -ffreestanding                # no hosted library behind the compiler's back
  -fno-pic                      # absolute offsets within the one segment: no GOT
  -fno-pie                      # nor code for a relocated executable
  -mno-mmx                      # no MMX registers, not even for block copies
  -mno-sse                      # nor SSE ones
  -fcf-protection=none          # no endbr32: it is no instruction a 386 knows
  -fno-stack-protector          # no canary: there is no run-time library to check it
  -mpreferred-stack-boundary=2  # 4-byte stack alignment, all the 16-bit stack keeps
  -fno-asynchronous-unwind-tables # no .eh_frame: nothing unwinds
  -fno-exceptions               # the core reports failures by result codes
  -fno-rtti                     # no type information: nothing asks for it
  -nostdlib                     # no C library, no libgcc, no start files
  -Wall -Wextra -Werror         # as everywhere else in the tree
  -DROTLINE_DOS                 # the DOS choices of platform/config.h
)

set(ROTLINE_DOS_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/tiny_mz.ld)
set(ROTLINE_DOS_LINK_FLAGS
  -m16 -nostdlib -static        # the objects above and nothing else
  -Wl,-T,${ROTLINE_DOS_LINKER_SCRIPT}
  -Wl,--orphan-handling=error   # every input section has its place in the segment
  -Wl,--require-defined=_start  # the start-up code, taken from the backend library
  -Wl,--build-id=none           # no note section for the header to collide with
  -Wl,--no-warn-rwx-segments    # one segment holds code, data and stack by design
)

# Gives a target of the DOS build exactly the flags above: nothing inherited
# from the hosted directories (sanitizers, hosted link options).
# Compiled once more as a whole at link time: what one file cannot see (a
# function called from one place, an argument always the same, a helper
# never used) is folded in, which keeps the image about 2 KiB smaller. The
# link step gets the compile flags again, since it makes the code.
function(rotline_dos_flags target)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${ROTLINE_DOS_COMPILE_FLAGS})
  set_property(TARGET ${target} PROPERTY LINK_OPTIONS ${ROTLINE_DOS_COMPILE_FLAGS}
                                                       ${ROTLINE_DOS_LINK_FLAGS})
  set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  set_property(TARGET ${target} PROPERTY LINK_DEPENDS ${ROTLINE_DOS_LINKER_SCRIPT})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
endfunction()

# A DOS program: the ELF image `target`.elf and the MZ file `output` made from it.
# The sources may use the DOS backend and must define ProgramMain.
function(rotline_add_dos_program target output)
  add_executable(${target} ${ARGN})
  rotline_dos_flags(${target})
  target_link_libraries(${target} PRIVATE rotline_dos_backend)
  set_target_properties(${target} PROPERTIES SUFFIX ".elf")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${output}
    BYPRODUCTS ${output}
    VERBATIM)
endfunction()
