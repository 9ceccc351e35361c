# Browser launching, the program launcher and the vendor service.
snaphound_test(browser_vendor_test
  shell/browser_test.cc
  shell/posix_launcher_test.cc
  shell/vendor_service_test.cc
)
target_link_libraries(browser_vendor_test PRIVATE snaphound_fake_platform)
