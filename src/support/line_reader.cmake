# The line reader, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  support/line_reader.cc
)
