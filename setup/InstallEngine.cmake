# The install engine's test fixtures (included by setup/CMakeLists.txt): device-install
# libraries with scripted results, the real libraries and the 64-bit bridge.
if(ORV_FLAVOUR STREQUAL "i686")
  set(ORV_DEVSETUP_OWN ${ORV_DEVSETUP32})
else()
  set(ORV_DEVSETUP_OWN ${ORV_DEVSETUP64})
  add_dependencies(setup_tests bridge64)
endif()
add_dependencies(setup_tests devsetup fixture_devsetup_full fixture_devsetup_bare)
target_compile_definitions(setup_tests PRIVATE
  ORV_FIXTURE_DEVSETUP_DIR="${CMAKE_BINARY_DIR}/fixtures/devsetup"
  ORV_FIXTURE_DEVSETUP64_DIR="${ORV_X64_DIR}/fixtures/devsetup"
  ORV_DEVSETUP_OWN="${ORV_DEVSETUP_OWN}"
  ORV_BRIDGE64_EXE="${ORV_BRIDGE64}")
