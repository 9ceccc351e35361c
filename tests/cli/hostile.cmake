# Real hunts against tests/support/hostile_server.py: stalls, resets, endless
# bodies, redirect loops, huge and broken answers. Label "hostile".
if(TARGET snaphound-cli)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME hostile_hunts
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/cli/hostile_hunts.py
            $<TARGET_FILE:snaphound-cli> --jobs 8)
  set_tests_properties(hostile_hunts PROPERTIES TIMEOUT 600 LABELS "hostile")
endif()
