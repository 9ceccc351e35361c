snaphound_test(store_test
  store/project_header_test.cc
  store/project_file_test.cc
  store/settings_file_test.cc
  store/url_library_test.cc
  store/reset_project_test.cc
)
