# Exclude list and search-engine seeds, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  links/exclude_list.cc
  links/search_engines.cc
)
