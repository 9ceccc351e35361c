snaphound_test(text_test
  page/html_text_test.cc
  page/keyword_query_test.cc
)
