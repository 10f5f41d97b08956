# Lays out the release package from a build tree and zips it (cmake -P):
#   BUILD_DIR    the i686 build tree, whose install rules describe the package
#   PACKAGE_DIR  the package folder (replaced); the ZIP goes beside it
get_filename_component(parent "${PACKAGE_DIR}" DIRECTORY)
get_filename_component(name "${PACKAGE_DIR}" NAME)
file(REMOVE_RECURSE "${PACKAGE_DIR}" "${PACKAGE_DIR}.zip")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PACKAGE_DIR}"
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "laying out the package failed:\n${out}")
endif()
# The ZIP holds the folder itself, so it unpacks into one folder of that name.
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${name}.zip" --format=zip "${name}"
  WORKING_DIRECTORY "${parent}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zipping the package failed")
endif()
message(STATUS "package: ${PACKAGE_DIR}")
message(STATUS "package: ${PACKAGE_DIR}.zip")
