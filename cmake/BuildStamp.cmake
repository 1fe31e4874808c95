# Writes the build stamp header (build_info/build_stamp.h.in) with the
# sources' `git describe`; configure_file leaves an unchanged header alone,
# so nothing rebuilds when the commit stays the same.
#   cmake -DSOURCE_DIR=... -DTEMPLATE=... -DOUTPUT=... -DZANDREL_VERSION_SHORT=...
#         -DZANDREL_BUILD_TYPE=... -DZANDREL_BUILD_TARGET=... -P BuildStamp.cmake
set(ZANDREL_GIT_DESCRIBE unknown)
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -c safe.directory=${SOURCE_DIR} describe --always --dirty --tags
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE describe OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result ERROR_QUIET)
  if(result EQUAL 0 AND describe)
    set(ZANDREL_GIT_DESCRIBE ${describe})
  endif()
endif()
if(NOT ZANDREL_BUILD_TYPE)
  set(ZANDREL_BUILD_TYPE "no build type")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
