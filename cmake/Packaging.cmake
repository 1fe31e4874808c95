# The packages a user installs, made with CPack from the install rules
# (tools/make-packages.sh): a .deb on Linux, a .zip on Windows. Only the
# install component "zandrel" goes in, so that the install rules of
# libraries built from source beside the programs (CRoaring, GoogleTest in
# the Windows build) stay out.
set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VENDOR "Zandrel-Projekt")
set(CPACK_PACKAGE_CONTACT "Zandrel-Projekt <packages@zandrel.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://zandrel.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "integrity test for USB sticks, memory cards and disks")
set(CPACK_PACKAGE_DESCRIPTION
"Zandrel fills a folder on a medium with numbered test files whose every
512-byte sector carries a pattern computed from its position, reads them
back straight from the medium and classifies every sector as intact,
overwritten by another sector (the sign of a counterfeit that reports more
capacity than it stores), slightly changed or corrupted.

The package holds the desktop program zandrel and the command line
zandrel-cli, which needs no display.")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Zandrel;zandrel;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" zandrel_arch)
  set(CPACK_PACKAGE_FILE_NAME "zandrel-${PROJECT_VERSION}-windows-${zandrel_arch}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries' packages come from dpkg-shlibdeps. The desktop program
  # also needs a Qt platform plugin, which libqt6gui6 only recommends:
  # without one it cannot open a window.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(TARGET zandrel)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    # Qt's own labels in the dialogs (message-box and file-dialog buttons)
    # in German and Russian. Recommended, not required: without them the
    # program works, with those labels in English; apt installs
    # recommendations by default.
    # pkexec runs the command line's probe with the rights to write the
    # device; without it the dialog says that it could not start.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, pkexec")
  endif()
endif()

include(CPack)
