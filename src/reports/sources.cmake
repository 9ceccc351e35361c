# Sources of src/reports, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
)
