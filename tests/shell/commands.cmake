# The main window's commands and the dialogs' rules, without any front end.
snaphound_test(dialog_rules_test shell/dialog_rules_test.cc)
