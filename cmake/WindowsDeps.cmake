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
