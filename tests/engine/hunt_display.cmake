snaphound_test(hunt_display_test
  engine/hunt_display_test.cc
)
