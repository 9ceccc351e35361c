# Start-up, the main window's commands and the dialogs' rules, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  shell/commands.cc
  shell/dialog_rules.cc
)
