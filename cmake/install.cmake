# What `cmake --install` puts in place and what `cmake --build <tree> --target
# package` (CPack) leaves in the build tree: a .deb of the program as it ships,
# and the DOS distribution as DOS software ships, a .zip of 8.3 names.
# Included by the main CMakeLists.txt once every program target is defined.
include(GNUInstallDirs)

# The program as it ships, stripped; in a test tree that is rotline_shipped,
# the build without the test hooks.
set(ROTLINE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(ROTLINE_AS_SHIPPED rotline)
if(TARGET rotline_shipped)
  set(ROTLINE_AS_SHIPPED rotline_shipped)
endif()
add_custom_command(OUTPUT ${ROTLINE_DIST_DIR}/rotline
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ROTLINE_DIST_DIR}
  COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:${ROTLINE_AS_SHIPPED}> ${ROTLINE_DIST_DIR}/rotline
  DEPENDS ${ROTLINE_AS_SHIPPED}
  COMMENT "Stripping the program as it ships")
add_custom_target(rotline_stripped ALL DEPENDS ${ROTLINE_DIST_DIR}/rotline)

# Read-only even for root: the installed program is a template to copy, and a
# run of it never rewrites the installed file (it ends with exit code 3).
install(PROGRAMS ${ROTLINE_DIST_DIR}/rotline DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program
  PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES doc/rotline.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(FILES examples/ROTLINE.LST examples/rotline.cron examples/rotline.service
  examples/rotline.timer examples/rotline.cmd DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  COMPONENT program)
install(PROGRAMS examples/make-store.sh examples/dosbox-run.sh
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT program)
# The other builds of the same program, to copy onto the machines they run on.
if(TARGET rotline_exe)
  install(FILES ${CMAKE_BINARY_DIR}/ROTLINE.EXE
    DESTINATION ${CMAKE_INSTALL_DATADIR}/rotline COMPONENT program)
endif()
# The Windows program as it ships, without its symbols.
if(TARGET rotline_win64)
  install(PROGRAMS ${ROTLINE_WIN64_DIR}/dist/rotline.exe
    DESTINATION ${CMAKE_INSTALL_DATADIR}/rotline COMPONENT program)
endif()

# The DOS distribution: the program, a sample list and the manual in code page
# 437 with CR LF line ends, all at the archive's top level. Installed into the
# archive only, never by a plain `cmake --install`.
if(TARGET rotline_exe)
  add_custom_command(OUTPUT ${ROTLINE_DIST_DIR}/ROTLINE.TXT ${ROTLINE_DIST_DIR}/ROTLINE.LST
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ROTLINE_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/doc/rotline-dos.txt
      -DTO=${ROTLINE_DIST_DIR}/ROTLINE.TXT -P ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/examples/ROTLINE.LST
      -DTO=${ROTLINE_DIST_DIR}/ROTLINE.LST -P ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake
    DEPENDS doc/rotline-dos.txt examples/ROTLINE.LST cmake/dos_text.cmake
    COMMENT "The DOS distribution's texts in code page 437")
  add_custom_target(rotline_dos_texts ALL
    DEPENDS ${ROTLINE_DIST_DIR}/ROTLINE.TXT ${ROTLINE_DIST_DIR}/ROTLINE.LST)
  install(FILES ${CMAKE_BINARY_DIR}/ROTLINE.EXE ${ROTLINE_DIST_DIR}/ROTLINE.LST
    ${ROTLINE_DIST_DIR}/ROTLINE.TXT DESTINATION . COMPONENT dos EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME rotline)
set(CPACK_PACKAGE_VERSION 1.0)
set(CPACK_PACKAGE_VENDOR "rotline")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "put the next line of a list into another program's data file")
# The lines after the summary line.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "\
Each run takes the next usable line of a plain-text list and writes it into
the text field of the first record of another application's data file. The
position in the list is kept in the executable itself, so each copy of the
program keeps its own. Also holds ROTLINE.EXE, the same program for MS-DOS,
and rotline.exe, for the Windows console.")
set(CPACK_PACKAGE_CONTACT "rotline maintainers <maintainers@rotline.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME rotline)
set(CPACK_DEBIAN_PROGRAM_FILE_NAME DEB-DEFAULT)
# The libraries the program links to, named by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_ARCHIVE_DOS_FILE_NAME rotline-${CPACK_PACKAGE_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_GENERATOR DEB)
if(TARGET rotline_exe)
  list(APPEND CPACK_GENERATOR ZIP)
endif()
# Each generator packs its own component (cpack_generators.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_generators.cmake)
include(CPack)
