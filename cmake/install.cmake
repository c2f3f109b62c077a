# What `cmake --install` puts in place and what `cmake --build <tree> --target
# package` (CPack) leaves in the build tree: a .deb of the program as it ships,
# the DOS distribution as DOS software ships (ROTLN10.ZIP), and the Windows
# program's zip.
# Included by the main CMakeLists.txt once every program target is defined.
include(GNUInstallDirs)

# The program as it ships, stripped of its symbols and of the compilers' names
# (.comment); in a test tree that is rotline_shipped, the build without the
# test hooks.
set(ROTLINE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(ROTLINE_AS_SHIPPED rotline)
if(TARGET rotline_shipped)
  set(ROTLINE_AS_SHIPPED rotline_shipped)
endif()
add_custom_command(OUTPUT ${ROTLINE_DIST_DIR}/rotline
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ROTLINE_DIST_DIR}
  COMMAND ${CMAKE_OBJCOPY} --strip-all --remove-section=.comment
    $<TARGET_FILE:${ROTLINE_AS_SHIPPED}> ${ROTLINE_DIST_DIR}/rotline
  DEPENDS ${ROTLINE_AS_SHIPPED}
  COMMENT "Stripping the program as it ships")
add_custom_target(rotline_stripped ALL DEPENDS ${ROTLINE_DIST_DIR}/rotline)

# The C library inside the static program, for the .deb's Built-Using field:
# read when the program is built, and again whenever that library changes.
set(ROTLINE_BUILT_USING ${ROTLINE_DIST_DIR}/built-using)
if(ROTLINE_SHIPS_MUSL)
  add_custom_command(OUTPUT ${ROTLINE_BUILT_USING}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ROTLINE_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -DPACKAGE=musl-dev -DTO=${ROTLINE_BUILT_USING}
      -P ${CMAKE_SOURCE_DIR}/cmake/built_using.cmake
    DEPENDS ${ROTLINE_MUSL_LIB_DIR}/libc.a cmake/built_using.cmake
    COMMENT "Naming the C library linked into the program")
  add_custom_target(rotline_built_using ALL DEPENDS ${ROTLINE_BUILT_USING})
endif()

# The man page and the change log as Debian keeps them, compressed.
add_custom_command(OUTPUT ${ROTLINE_DIST_DIR}/rotline.1.gz ${ROTLINE_DIST_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ROTLINE_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/doc/rotline.1
    -DTO=${ROTLINE_DIST_DIR}/rotline.1.gz -P ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
  COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/cmake/debian/changelog
    -DTO=${ROTLINE_DIST_DIR}/changelog.gz -P ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
  DEPENDS doc/rotline.1 cmake/debian/changelog cmake/gzip.cmake
  COMMENT "Compressing the man page and the change log")
add_custom_target(rotline_compressed_docs ALL
  DEPENDS ${ROTLINE_DIST_DIR}/rotline.1.gz ${ROTLINE_DIST_DIR}/changelog.gz)

# Mode 0755 as every program in /usr/bin: its own user (root, for a package)
# may write it, every other user runs it read-only and so cannot move it on
# (exit code 3). A list gets a copy of its own (README, "Using it").
install(PROGRAMS ${ROTLINE_DIST_DIR}/rotline DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${ROTLINE_DIST_DIR}/rotline.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT program)
install(FILES cmake/debian/copyright ${ROTLINE_DIST_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
# What Debian's checker is told of the static program, and why: in the .deb only.
install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME rotline COMPONENT debian EXCLUDE_FROM_ALL)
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

# A sample target file for the zips, so that their manuals' first run needs
# nothing but the archive: one record, its text field saying it has none yet.
set(ROTLINE_SAMPLE_STORE ${ROTLINE_DIST_DIR}/STORE.DAT)
add_custom_command(OUTPUT ${ROTLINE_SAMPLE_STORE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ROTLINE_DIST_DIR}
  COMMAND ${CMAKE_SOURCE_DIR}/examples/make-store.sh -f ${ROTLINE_SAMPLE_STORE}
  DEPENDS examples/make-store.sh
  COMMENT "A sample STORE.DAT for the zips")
add_custom_target(rotline_sample_store ALL DEPENDS ${ROTLINE_SAMPLE_STORE})

# The DOS distribution, as DOS software ships: 8.3 names at the archive's top
# level, the texts in code page 437 with CR LF line ends, and the description a
# BBS shows (FILE_ID.DIZ). Installed into the archive only, never by a plain
# `cmake --install`.
if(TARGET rotline_exe)
  set(ROTLINE_DOS_DIR ${ROTLINE_DIST_DIR}/dos)
  set(ROTLINE_DOS_TEXTS doc/rotline-dos.txt ROTLINE.TXT examples/ROTLINE.LST ROTLINE.LST
    doc/file_id.diz FILE_ID.DIZ LICENSE LICENSE.TXT)
  set(made "")
  set(commands "")
  set(sources "")
  while(ROTLINE_DOS_TEXTS)
    list(POP_FRONT ROTLINE_DOS_TEXTS from to)
    list(APPEND made ${ROTLINE_DOS_DIR}/${to})
    list(APPEND sources ${from})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/${from}
      -DTO=${ROTLINE_DOS_DIR}/${to} -P ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake)
  endwhile()
  add_custom_command(OUTPUT ${made}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ROTLINE_DOS_DIR} ${commands}
    DEPENDS ${sources} cmake/dos_text.cmake
    COMMENT "The DOS distribution's texts in code page 437")
  add_custom_target(rotline_dos_texts ALL DEPENDS ${made})
  install(FILES ${CMAKE_BINARY_DIR}/ROTLINE.EXE ${made} ${ROTLINE_SAMPLE_STORE}
    DESTINATION . COMPONENT dos EXCLUDE_FROM_ALL)
endif()

# The Windows distribution: the program, a readme, the Task Scheduler batch
# file, the licence, a sample list and a sample STORE.DAT, the texts with CR LF
# line ends as Notepad and cmd.exe expect them.
if(TARGET rotline_win64)
  set(ROTLINE_WIN_DIR ${ROTLINE_DIST_DIR}/win64)
  add_custom_command(OUTPUT ${ROTLINE_WIN_DIR}/README.TXT ${ROTLINE_WIN_DIR}/LICENSE.TXT
    ${ROTLINE_WIN_DIR}/rotline.cmd ${ROTLINE_WIN_DIR}/ROTLINE.LST
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ROTLINE_WIN_DIR}
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/examples/ROTLINE.LST
      -DTO=${ROTLINE_WIN_DIR}/ROTLINE.LST -P ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/doc/rotline-win.txt
      -DTO=${ROTLINE_WIN_DIR}/README.TXT -P ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/LICENSE
      -DTO=${ROTLINE_WIN_DIR}/LICENSE.TXT -P ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/examples/rotline.cmd
      -DTO=${ROTLINE_WIN_DIR}/rotline.cmd -P ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake
    DEPENDS doc/rotline-win.txt LICENSE examples/rotline.cmd examples/ROTLINE.LST
      cmake/dos_text.cmake
    COMMENT "The Windows distribution's texts with CR LF line ends")
  add_custom_target(rotline_win_texts ALL
    DEPENDS ${ROTLINE_WIN_DIR}/README.TXT ${ROTLINE_WIN_DIR}/LICENSE.TXT
      ${ROTLINE_WIN_DIR}/rotline.cmd ${ROTLINE_WIN_DIR}/ROTLINE.LST)
  install(PROGRAMS ${ROTLINE_WIN64_DIR}/dist/rotline.exe DESTINATION . COMPONENT windows
    EXCLUDE_FROM_ALL)
  install(FILES ${ROTLINE_WIN_DIR}/README.TXT ${ROTLINE_WIN_DIR}/LICENSE.TXT
    ${ROTLINE_WIN_DIR}/rotline.cmd ${ROTLINE_WIN_DIR}/ROTLINE.LST ${ROTLINE_SAMPLE_STORE}
    DESTINATION . COMPONENT windows EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME rotline)
set(CPACK_PACKAGE_VERSION 1.0)
set(CPACK_PACKAGE_VENDOR "The rotline developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "put the next line of a list into another program's data file")
# The lines after the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Each run takes the next usable line of a plain-text list and writes it into
the text field of the first record of another application's data file. The
position in the list is kept in the executable itself, so each copy of the
program keeps its own. Also holds ROTLINE.EXE, the same program for MS-DOS,
and rotline.exe, for the Windows console.")
set(CPACK_PACKAGE_CONTACT "The rotline developers <maintainers@rotline.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the program links to, named by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ROTLN10.ZIP: a name DOS can hold, as a BBS listed it.
set(CPACK_ARCHIVE_DOS_FILE_NAME ROTLN10)
set(CPACK_ARCHIVE_WINDOWS_FILE_NAME rotline-${CPACK_PACKAGE_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_GENERATOR DEB)
if(TARGET rotline_exe OR TARGET rotline_win64)
  list(APPEND CPACK_GENERATOR ZIP)
endif()
set(ROTLINE_ZIP_COMPONENTS "")
if(TARGET rotline_exe)
  list(APPEND ROTLINE_ZIP_COMPONENTS dos)
endif()
if(TARGET rotline_win64)
  list(APPEND ROTLINE_ZIP_COMPONENTS windows)
endif()
set(CPACK_ROTLINE_ZIP_COMPONENTS ${ROTLINE_ZIP_COMPONENTS})
# What the .deb says it holds: without them it is not made (cpack_generators.cmake).
set(CPACK_ROTLINE_LACKS "")
if(NOT TARGET rotline_exe)
  list(APPEND CPACK_ROTLINE_LACKS "ROTLINE.EXE (-DROTLINE_DOS=ON)")
endif()
if(NOT TARGET rotline_win64)
  list(APPEND CPACK_ROTLINE_LACKS "rotline.exe (-DROTLINE_WIN64=ON, with g++-mingw-w64-x86-64)")
endif()
set(CPACK_ROTLINE_BUILT_USING "")
if(ROTLINE_SHIPS_MUSL)
  set(CPACK_ROTLINE_BUILT_USING ${ROTLINE_BUILT_USING})
endif()
# Every directory in a package 0755 whatever the packager's umask.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_modes.cmake)
# Each generator packs its own components (cpack_generators.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_generators.cmake)
include(CPack)
