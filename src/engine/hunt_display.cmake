# Hound status lines and the counters display.
list(APPEND SNAPHOUND_CORE_SOURCES
  engine/hunt_display.cc
)
