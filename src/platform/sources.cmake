# Sources of src/platform, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
)
