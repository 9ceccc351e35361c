snaphound_test(engines_test
  links/exclude_list_test.cc
  links/search_engines_test.cc
)
