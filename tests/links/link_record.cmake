snaphound_test(link_record_test
  links/link_record_test.cc
)
