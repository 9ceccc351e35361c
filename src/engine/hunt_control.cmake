# Stopping a hunt from the project operations, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  engine/hunt_control_stub.cc
)
