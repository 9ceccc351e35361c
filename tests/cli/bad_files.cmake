# snaphound-cli started on truncated, binary and huge files of every kind.
if(TARGET snaphound-cli)
  snaphound_test(bad_files_test cli/bad_files_test.cc)
  target_link_libraries(bad_files_test PRIVATE snaphound_fixture_server)
  add_dependencies(bad_files_test snaphound-cli)
endif()
