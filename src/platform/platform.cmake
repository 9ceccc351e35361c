# Sources of src/platform that need no Qt, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  platform/posix_sockets.cc
  platform/socket_errors.cc
)
