# Hunt controller, event routing, transfer and connection set-up, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  engine/connection.cc
  engine/hunt_control.cc
  engine/hunt_events.cc
  engine/transfer.cc
)
