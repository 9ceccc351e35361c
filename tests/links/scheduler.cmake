snaphound_test(scheduler_test
  links/scheduler_test.cc
)
