# The hardening Debian gives its packages (dpkg-buildflags with
# hardening=+all: fortified functions, stack protector, read-only
# relocations bound at start), on Linux builds with optimisation, so that
# the .deb is built as Debian builds its own. Optimisation and debug flags
# stay the build type's; sanitizer builds go without (fortify and the
# sanitizers replace the same functions).
option(ZANDREL_HARDENING "Build with Debian's hardening flags" ON)
if(WIN32 OR APPLE OR NOT ZANDREL_HARDENING OR ZANDREL_SANITIZE
   OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()
find_program(ZANDREL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT ZANDREL_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found (Debian: dpkg-dev): built without hardening flags")
  return()
endif()
function(zandrel_buildflags name out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${ZANDREL_DPKG_BUILDFLAGS} --get ${name}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The build type sets optimisation and debug information; the file prefix
  # map would differ between build folders.
  list(FILTER flags EXCLUDE REGEX "^(-O.*|-g.*|-ffile-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
zandrel_buildflags(CPPFLAGS cppflags)
zandrel_buildflags(CXXFLAGS cxxflags)
zandrel_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
