# Choosing the next link for an idle Hound, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  links/scheduler.cc
)
