# Sources of src/links, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  links/link_record.cc
)
