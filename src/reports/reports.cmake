# The report writer and the keyword find.
list(APPEND SNAPHOUND_CORE_SOURCES
  reports/report_writer.cc
  reports/keyword_find.cc
)
