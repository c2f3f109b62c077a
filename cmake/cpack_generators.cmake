# Read by cpack for each generator: the .deb holds the program as installed,
# the .zip the DOS distribution alone.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL program)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL dos)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
endif()
