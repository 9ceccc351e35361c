snaphound_test(line_reader_test
  support/line_reader_test.cc
)
