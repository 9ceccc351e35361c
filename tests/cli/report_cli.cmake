# snaphound-cli report and find on hand-made projects.
if(TARGET snaphound-cli)
  snaphound_test(report_cli_test cli/report_cli_test.cc cli/cli_process.cc)
  add_dependencies(report_cli_test snaphound-cli)
endif()
