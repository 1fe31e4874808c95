# Cross build for 32-bit Windows; see mingw-w64-x86_64.cmake.
set(ZANDREL_MINGW_TRIPLE i686-w64-mingw32 CACHE STRING "MinGW-w64 target triple")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
