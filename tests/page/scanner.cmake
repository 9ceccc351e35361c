snaphound_test(scanner_test
  page/tag_scanner_test.cc
  page/link_admission_test.cc
  page/scan_page_test.cc
)
