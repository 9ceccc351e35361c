# The report writer and the keyword find.
snaphound_test(reports_test
  reports/report_writer_test.cc
  reports/keyword_find_test.cc)
