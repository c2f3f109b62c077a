# Read by cpack for each generator: the .deb holds the program as installed
# and what Debian's checker is told, in one package; the zip generator makes
# one archive for each other build's distribution.
if(CPACK_GENERATOR STREQUAL "DEB")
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
