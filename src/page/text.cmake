# Entity decoding, text clean-up and the keyword query, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  page/html_text.cc
  page/keyword_query.cc
)
