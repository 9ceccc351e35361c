# Judging a finished response, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  engine/response_handling.cc
)
