# The fixture web server's own tests (Python standard library only).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME fixture_server_test
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/support/fixture_server_test.py)
set_tests_properties(fixture_server_test PROPERTIES TIMEOUT 300)
