# Real hunts with the built snaphound-cli against servers on 127.0.0.1.
if(TARGET snaphound-cli)
  snaphound_test(hunt_e2e_test cli/hunt_e2e_test.cc)
  target_link_libraries(hunt_e2e_test PRIVATE snaphound_fixture_server)
  add_dependencies(hunt_e2e_test snaphound-cli)
endif()

# The CLI's option handling and terminal display, without running the program.
if(SNAPHOUND_QT)
  snaphound_test(cli_unit_test
    cli/hunt_options_test.cc
    cli/terminal_ui_test.cc
    ${PROJECT_SOURCE_DIR}/src/cli/hunt_options.cc
    ${PROJECT_SOURCE_DIR}/src/cli/terminal_ui.cc)
endif()
