# The vendor's message service and upgrade index, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  shell/vendor_service.cc
)
