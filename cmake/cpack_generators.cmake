# Read by cpack for each generator: the .deb holds the program as installed
# and what Debian's checker is told, in one package; the zip generator makes
# one archive for each other build's distribution.
if(CPACK_GENERATOR STREQUAL "DEB")
  # The package describes itself as holding the DOS and the Windows programs:
  # from a tree that did not build them it would lack them without a word.
  if(CPACK_ROTLINE_LACKS)
    string(REPLACE ";" " and " lacks "${CPACK_ROTLINE_LACKS}")
    message(FATAL_ERROR "rotline: no .deb is made: this build tree lacks ${lacks}; "
      "configure a tree that builds it all")
  endif()
  # Built-Using names the C library linked into the static program. CPack has
  # no field for it, so it follows the Source field on a line of its own.
  if(CPACK_ROTLINE_BUILT_USING)
    file(READ ${CPACK_ROTLINE_BUILT_USING} built_using)
    if(built_using STREQUAL "")
      message(FATAL_ERROR "rotline: no .deb is made: dpkg does not know the musl "
        "linked into the program (musl-dev), which Built-Using must name")
    endif()
    set(CPACK_DEBIAN_PACKAGE_SOURCE "rotline\nBuilt-Using: ${built_using}")
  endif()
  set(CPACK_COMPONENTS_ALL program debian)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL ${CPACK_ROTLINE_ZIP_COMPONENTS})
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  # ROTLN10.ZIP in capitals, as DOS itself writes every name (CMake 3.25 or later;
  # before it, cpack ends the name in ".zip").
  set(CPACK_ARCHIVE_FILE_EXTENSION .ZIP)
endif()
