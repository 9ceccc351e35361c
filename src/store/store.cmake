# Sources of src/store, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  store/project_header.cc
)
