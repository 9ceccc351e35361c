# hunt, verify, download: the commands that run the Hounds on Qt's event loop.
list(APPEND SNAPHOUND_CLI_SOURCES engine_commands.cc hunt_options.cc)
# Qt's "slots" keyword macro would eat AppState's member of that name.
set_source_files_properties(engine_commands.cc PROPERTIES COMPILE_DEFINITIONS QT_NO_KEYWORDS)
