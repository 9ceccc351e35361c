# report, find.
list(APPEND SNAPHOUND_CLI_SOURCES report_commands.cc)
