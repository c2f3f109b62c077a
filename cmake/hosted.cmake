# One hosted build of the program: the portable core, the emulated PC on one
# host, and the program's entry, compiled and linked with one toolchain's
# choices. Included by the main build (Linux, on the system's C library and on
# musl) and by the Windows build (mingw-w64), so that every hosted program is
# made the same way.

# Plain C library calls only: nothing of any hosted program needs libstdc++.
set(ROTLINE_HOSTED_CODE_OPTIONS
  -fno-exceptions              # failures are result codes: nothing throws
  -fno-rtti)                   # no type information: nothing asks for it

# Makes <program> and, as named, its core and backend libraries:
#   rotline_hosted_program(<program>
#     CORE <library> BACKEND <library>
#     CORE_SOURCES <sources>...      the core with its executable format's layout
#     BACKEND_SOURCES <sources>...   the emulated PC and its host
#     PROGRAM_SOURCES <sources>...   the entry and what only the program needs
#     [TEST_HOOKS <sources>...]      the hooks' sources: a test build
#     SOURCE_DIR <dir>               the root that sources include from (src)
#     [GENERATED_DIR <dir>]          the generated message store and usage text
#     [CORE_DEPENDS <targets>...]    what makes the generated sources
#     [BACKEND_LIBRARIES <items>...] the system libraries that the host calls
#     [COMPILE_OPTIONS <options>...] for every part
#     [LIBRARY_OPTIONS <options>...] for the core and the backend only
#     [LINK_OPTIONS <options>...]    before the program's objects
#     [PROGRAM_LIBRARIES <items>...] what every program of the toolchain links, first
#     [LINK_LIBRARIES <items>...]    after the core and the backend
#     [INTERPROCEDURAL])             optimised across files at link time
#
# The core holds no test hook, so builds of one toolchain that differ only in
# their hooks name the same CORE: it is made by the first of them.
function(rotline_hosted_program program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INTERPROCEDURAL" "CORE;BACKEND;SOURCE_DIR;GENERATED_DIR"
    "CORE_SOURCES;BACKEND_SOURCES;PROGRAM_SOURCES;TEST_HOOKS;CORE_DEPENDS;BACKEND_LIBRARIES;PROGRAM_LIBRARIES;COMPILE_OPTIONS;LIBRARY_OPTIONS;LINK_OPTIONS;LINK_LIBRARIES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_CORE OR NOT arg_BACKEND OR NOT arg_SOURCE_DIR)
    message(FATAL_ERROR "rotline_hosted_program(${program}): CORE, BACKEND and SOURCE_DIR "
      "are needed; not understood: ${arg_UNPARSED_ARGUMENTS}")
  endif()

  if(NOT TARGET ${arg_CORE})
    add_library(${arg_CORE} STATIC ${arg_CORE_SOURCES})
    target_include_directories(${arg_CORE} PUBLIC ${arg_SOURCE_DIR} ${arg_GENERATED_DIR})
    target_compile_options(${arg_CORE} PRIVATE ${arg_COMPILE_OPTIONS} ${arg_LIBRARY_OPTIONS})
    if(arg_CORE_DEPENDS)
      add_dependencies(${arg_CORE} ${arg_CORE_DEPENDS})
    endif()
    set_target_properties(${arg_CORE} PROPERTIES
      INTERPROCEDURAL_OPTIMIZATION ${arg_INTERPROCEDURAL})
  endif()

  add_library(${arg_BACKEND} STATIC ${arg_BACKEND_SOURCES} ${arg_TEST_HOOKS})
  # The generated texts: the usage text of --help is the backend's.
  target_include_directories(${arg_BACKEND} PUBLIC ${arg_SOURCE_DIR} ${arg_GENERATED_DIR})
  if(arg_CORE_DEPENDS)
    add_dependencies(${arg_BACKEND} ${arg_CORE_DEPENDS})
  endif()
  target_link_libraries(${arg_BACKEND} PUBLIC ${arg_BACKEND_LIBRARIES})
  target_compile_options(${arg_BACKEND} PRIVATE ${arg_COMPILE_OPTIONS} ${arg_LIBRARY_OPTIONS})
  if(arg_TEST_HOOKS)
    target_compile_definitions(${arg_BACKEND} PUBLIC ROTLINE_TESTING=1)
  endif()
  set_target_properties(${arg_BACKEND} PROPERTIES
    INTERPROCEDURAL_OPTIMIZATION ${arg_INTERPROCEDURAL})

  add_executable(${program} ${arg_PROGRAM_SOURCES})
  target_compile_options(${program} PRIVATE ${arg_COMPILE_OPTIONS})
  target_link_options(${program} PRIVATE ${arg_LINK_OPTIONS})
  target_link_libraries(${program} PRIVATE ${arg_PROGRAM_LIBRARIES} ${arg_CORE} ${arg_BACKEND}
    ${arg_LINK_LIBRARIES})
  set_target_properties(${program} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ${arg_INTERPROCEDURAL})
endfunction()
