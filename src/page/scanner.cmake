# The tag scanner and link admission, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  page/tag_scanner.cc
  page/link_admission.cc
)
