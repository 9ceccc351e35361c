snaphound_test(link_store_test
  links/url_set_test.cc
  links/url_parts_test.cc
  links/link_line_test.cc
  links/hunt_file_test.cc
)
