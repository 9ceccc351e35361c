# The report writer and the keyword find.
snaphound_test(reports_test
  reports/report_writer_test.cc
  reports/keyword_find_test.cc)

# The written reports loaded by headless Chromium (skipped without it).
snaphound_test(reports_browser_test reports/report_browser_test.cc)
