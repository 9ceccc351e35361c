# Sources of src/page, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
)
