# Picks the sources of this system from a folder's list: files named
# win32_*.cpp and *_win32.cpp only on Windows, posix_*.cpp and *_posix.cpp
# everywhere else.
function(zandrel_platform_sources var)
  set(kept)
  foreach(source IN LISTS ${var})
    get_filename_component(name ${source} NAME)
    if(WIN32 AND name MATCHES "(^posix_|_posix\\.cpp$)")
      continue()
    endif()
    if(NOT WIN32 AND name MATCHES "(^win32_|_win32\\.cpp$)")
      continue()
    endif()
    list(APPEND kept ${source})
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()
