# Browser launching, the program launcher and the vendor service.
snaphound_test(browser_vendor_test
  shell/browser_test.cc
  shell/posix_launcher_test.cc
  shell/vendor_service_test.cc
)
target_link_libraries(browser_vendor_test PRIVATE snaphound_fake_platform)

# The vendor service through a real hunt of the built snaphound-cli.
if(TARGET snaphound-cli)
  snaphound_test(vendor_e2e_test shell/vendor_e2e_test.cc)
  target_link_libraries(vendor_e2e_test PRIVATE snaphound_fixture_server)
  add_dependencies(vendor_e2e_test snaphound-cli)
endif()
