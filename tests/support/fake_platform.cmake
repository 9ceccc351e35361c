# The deterministic platform for engine tests. Link it with
# target_link_libraries(<test> PRIVATE snaphound_fake_platform).
add_library(snaphound_fake_platform STATIC support/fake_platform.cc)
target_link_libraries(snaphound_fake_platform PUBLIC snaphound_core)
target_include_directories(snaphound_fake_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
