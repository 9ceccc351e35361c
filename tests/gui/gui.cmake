# The desktop program's dialogs and main window on Qt's offscreen platform.
# It has its own main, which creates the QApplication the widgets need.
if(TARGET snaphound_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(gui_test gui/gui_test.cc support/test_support.cc)
  target_link_libraries(gui_test PRIVATE snaphound_gui snaphound_fixture_server Qt6::Test GTest::gtest)
  target_include_directories(gui_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(gui_test PRIVATE SNAPHOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(gui_test DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()

# The desktop program in a real window on a virtual X display: it must show
# its main window and save its settings when closed.
find_program(XVFB_PROGRAM Xvfb)
find_program(XDOTOOL_PROGRAM xdotool)
if(TARGET snaphound AND XVFB_PROGRAM AND XDOTOOL_PROGRAM)
  add_test(NAME gui_smoke
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/gui-smoke.sh $<TARGET_FILE:snaphound>)
  set_tests_properties(gui_smoke PROPERTIES TIMEOUT 120)
endif()
