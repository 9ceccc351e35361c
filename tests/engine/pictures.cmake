# Picture verification and saving, relative to tests/.
snaphound_test(pictures_test
  engine/picture_check_test.cc
  engine/picture_saving_test.cc
)
target_link_libraries(pictures_test PRIVATE snaphound_fake_platform)
