# Picture verification and picture saving, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  engine/picture_probes.cc
  engine/picture_check.cc
  engine/picture_saving.cc
)
