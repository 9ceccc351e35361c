# The main window's commands and the dialogs' rules, without any front end.
snaphound_test(dialog_rules_test shell/dialog_rules_test.cc)
snaphound_test(commands_test shell/commands_test.cc)
target_link_libraries(commands_test PRIVATE snaphound_fake_platform)
