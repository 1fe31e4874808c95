# The Windows .zip: the programs at its top, with a Windows user's README,
# the command line's reference and the licence texts of Zandrel and of
# everything linked into the statically linked .exe files (taken from the
# build machine's Debian packages and from the CRoaring sources).
install(TARGETS zandrel-cli RUNTIME DESTINATION .)
# The desktop program's folder may come after this one: looked for once
# every folder is read. The programs the .zip holds are written down for
# its check (tests/packaging/check_windows_zip.sh).
function(zandrel_install_windows_desktop_program)
  set(programs zandrel-cli.exe)
  if(TARGET zandrel_win32)
    install(TARGETS zandrel_win32 RUNTIME DESTINATION . COMPONENT zandrel)
    list(APPEND programs zandrel.exe)
  endif()
  list(JOIN programs "\n" programs)
  file(WRITE ${PROJECT_BINARY_DIR}/zip-programs.txt "${programs}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zandrel_install_windows_desktop_program)
install(FILES ${PROJECT_SOURCE_DIR}/docs/windows-readme.txt DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_SOURCE_DIR}/docs/cli.md DESTINATION . RENAME zandrel-cli.md)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright DESTINATION licenses RENAME Zandrel.txt)

set(third_party
  "CLI11=/usr/share/doc/libcli11-dev/copyright"
  "fmt=/usr/share/doc/libfmt-dev/copyright"
  "nlohmann-json=/usr/share/doc/nlohmann-json3-dev/copyright"
  "mingw-w64-runtime=/usr/share/doc/mingw-w64-common/copyright"
  "gcc-runtime-libraries=/usr/share/doc/gcc-mingw-w64-base/copyright")
if(ZANDREL_CROARING_SOURCE)
  list(APPEND third_party "CRoaring=${ZANDREL_CROARING_SOURCE}/LICENSE")
endif()
foreach(entry IN LISTS third_party)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} missing: the licence of ${name} must go into the .zip "
                        "(run tools/install-deps.sh)")
  endif()
  install(FILES ${file} DESTINATION licenses RENAME ${name}.txt)
endforeach()
