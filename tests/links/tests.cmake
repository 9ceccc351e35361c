snaphound_test(links_test
  links/link_record_test.cc
)
