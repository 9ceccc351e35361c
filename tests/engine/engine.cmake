# Hunt controller, transfer and connection, driven through the fake platform.
foreach(engine_test controller transfer connection)
  snaphound_test(${engine_test}_test engine/${engine_test}_test.cc)
  target_link_libraries(${engine_test}_test PRIVATE snaphound_fake_platform)
endforeach()
