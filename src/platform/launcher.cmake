# Starting detached programs on POSIX, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  platform/posix_launcher.cc
)
