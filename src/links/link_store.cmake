# The link store: address set, address parts, link lines and the hunt file.
list(APPEND SNAPHOUND_CORE_SOURCES
  links/url_set.cc
  links/url_parts.cc
  links/link_line.cc
  links/hunt_file_ops.cc
)
