# The printer-system layer's test fixtures and its benchmark (included by setup/CMakeLists.txt).

# The tests find the fixture DER_ER.DLL in their own folder, as the installer
# finds the real one beside itself; the real one is loaded by path.
add_dependencies(setup_tests derer_fixture cmdfixture derer)
add_custom_command(TARGET setup_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:derer_fixture> $<TARGET_FILE_DIR:setup_tests>/DER_ER.DLL)
target_compile_definitions(setup_tests PRIVATE
  ORV_CMDFIXTURE_EXE="$<TARGET_FILE:cmdfixture>"
  ORV_DERER_FIXTURE_DIR="$<TARGET_FILE_DIR:derer_fixture>"
  ORV_DERER_DIR="$<TARGET_FILE_DIR:derer>")

# Processor time of the caller while RunCMD waits for a child (not a test):
#   scripts/wine-run.sh <build>/x86_64/setup/runcmd_bench.exe
add_executable(runcmd_bench bench/RunCmdBench.cpp)
target_link_libraries(runcmd_bench PRIVATE setup_app orv_testing)
target_compile_definitions(runcmd_bench PRIVATE ORV_CMDFIXTURE_EXE="$<TARGET_FILE:cmdfixture>")
target_link_options(runcmd_bench PRIVATE -municode)
add_dependencies(runcmd_bench cmdfixture)
orv_windows_binary(runcmd_bench)
