# Sources of src/store, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  store/file_copy.cc
  store/project_file.cc
  store/project_header.cc
  store/settings_file.cc
  store/url_library.cc
)
