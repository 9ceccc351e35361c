snaphound_test(platform_test
  platform/fake_platform_test.cc
  platform/socket_errors_test.cc
)
target_link_libraries(platform_test PRIVATE snaphound_fake_platform)

# The Qt platform against real loopback sockets. It has its own main, which
# creates the QCoreApplication the event loop needs.
if(SNAPHOUND_QT)
  add_executable(qt_platform_test platform/qt_platform_test.cc)
  target_link_libraries(qt_platform_test PRIVATE snaphound_platform_qt snaphound_fixture_server GTest::gtest)
  target_include_directories(qt_platform_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(qt_platform_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endif()
