# Sources of src/support, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  support/files.cc
  support/text.cc
)
