# Libraries of the Windows cross build. Debian ships CLI11, nlohmann-json and
# fmt for the host only; all three work from their headers (fmt with
# FMT_HEADER_ONLY). Only their own folders are exposed: /usr/include as a
# whole would put the host's C library in front of MinGW's.
set(ZANDREL_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(dir CLI nlohmann fmt)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} missing: run tools/install-deps.sh")
  endif()
  file(MAKE_DIRECTORY ${ZANDREL_HOST_HEADERS})
  file(CREATE_LINK /usr/include/${dir} ${ZANDREL_HOST_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(zandrel_host_headers INTERFACE)
target_include_directories(zandrel_host_headers SYSTEM INTERFACE ${ZANDREL_HOST_HEADERS})

add_library(fmt::fmt INTERFACE IMPORTED)
target_link_libraries(fmt::fmt INTERFACE zandrel_host_headers)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_link_libraries(CLI11::CLI11 INTERFACE zandrel_host_headers)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_link_libraries(nlohmann_json::nlohmann_json INTERFACE zandrel_host_headers)

# CRoaring, for an engine that uses it: Debian's host library cannot link
# into a Windows program, so its sources (tools/fetch-croaring-source.sh)
# build here as a static library with the cross compiler, under the name the
# host package's CMake file gives it (roaring::roaring), and a later
# find_package(roaring) finds that target.
set(ZANDREL_CROARING_SOURCE "" CACHE PATH "CRoaring sources for the Windows build")
if(ZANDREL_CROARING_SOURCE)
  set(ROARING_BUILD_STATIC ON CACHE BOOL "" FORCE)
  set(ENABLE_ROARING_TESTS OFF CACHE BOOL "" FORCE)
  set(ROARING_DISABLE_NATIVE ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZANDREL_CROARING_SOURCE} ${CMAKE_BINARY_DIR}/croaring EXCLUDE_FROM_ALL)
  # The C++ headers sit in cpp/ in the sources and in roaring/ once installed.
  set(roaring_headers ${CMAKE_BINARY_DIR}/croaring-include)
  file(MAKE_DIRECTORY ${roaring_headers}/roaring)
  file(GLOB roaring_cpp_headers ${ZANDREL_CROARING_SOURCE}/cpp/*.hh)
  foreach(header IN LISTS roaring_cpp_headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${roaring_headers}/roaring/${name} SYMBOLIC)
  endforeach()
  add_library(roaring::roaring INTERFACE IMPORTED)
  target_link_libraries(roaring::roaring INTERFACE roaring)
  target_include_directories(roaring::roaring SYSTEM INTERFACE
    ${ZANDREL_CROARING_SOURCE}/include ${roaring_headers})
  set(ZANDREL_ROARING_CONFIG ${CMAKE_BINARY_DIR}/croaring-config)
  file(WRITE ${ZANDREL_ROARING_CONFIG}/roaring-config.cmake
       "# roaring::roaring is built from source by cmake/WindowsDeps.cmake.\n")
  set(roaring_DIR ${ZANDREL_ROARING_CONFIG} CACHE PATH "" FORCE)
endif()
