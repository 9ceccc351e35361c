# status, reset, clear.
list(APPEND SNAPHOUND_CLI_SOURCES file_commands.cc)
