# Finding and starting the user's web browser, relative to src/.
list(APPEND SNAPHOUND_CORE_SOURCES
  shell/browser.cc
)
