if(TARGET snaphound-cli)
  snaphound_test(cli_test cli/cli_test.cc cli/cli_process.cc)
  add_dependencies(cli_test snaphound-cli)
endif()
