# SIGKILL at random moments during hunts and Reset Project; the project must
# load the same twice and stay whole. Label "crash". tools/crash-test.sh runs
# the long version.
if(TARGET snaphound-cli)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME crash_safety
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/cli/crash_safety.py
            $<TARGET_FILE:snaphound-cli> 10 --reset-lines 40000)
  set_tests_properties(crash_safety PROPERTIES TIMEOUT 300 LABELS "crash")
endif()
