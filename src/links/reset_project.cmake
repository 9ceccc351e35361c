# Reset Project, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  links/reset_project.cc
)
