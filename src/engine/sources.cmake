# Sources of src/engine, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
)
