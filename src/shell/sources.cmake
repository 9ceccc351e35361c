# Sources of src/shell, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
)
