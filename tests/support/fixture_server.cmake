# The fixture web server: its own tests (Python standard library only), and a
# library that runs it from C++ tests. Link it with
# target_link_libraries(<test> PRIVATE snaphound_fixture_server).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME fixture_server_test
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/support/fixture_server_test.py)
set_tests_properties(fixture_server_test PROPERTIES TIMEOUT 300)

add_library(snaphound_fixture_server STATIC support/fixture_server_process.cc)
target_include_directories(snaphound_fixture_server PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(snaphound_fixture_server PRIVATE
  SNAPHOUND_PYTHON="${Python3_EXECUTABLE}"
  SNAPHOUND_FIXTURE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
