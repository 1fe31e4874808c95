# The icon, manifest and version block of a Windows program, made from
# res/program.rc.in and res/program.manifest.in, so that every program
# carries the project's one version. Desktop programs also ask for the
# common controls version 6 and per-monitor DPI awareness.
#   zandrel_windows_resources(TARGET PROGRAM "DESCRIPTION" [DESKTOP])
function(zandrel_windows_resources target program description)
  set(ZANDREL_RES ${PROJECT_SOURCE_DIR}/res)
  set(ZANDREL_RC_PROGRAM ${program})
  set(ZANDREL_RC_DESCRIPTION ${description})
  set(ZANDREL_RC_DEPENDENCY "")
  set(ZANDREL_RC_DPI "")
  if(ARGV3 STREQUAL "DESKTOP")
    set(ZANDREL_RC_DEPENDENCY [=[  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>]=])
    set(ZANDREL_RC_DPI [=[      <!-- Sharp text on every monitor: the dialogs scale themselves. -->
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>]=])
  endif()
  set(dir ${PROJECT_BINARY_DIR}/res)
  set(ZANDREL_RC_MANIFEST ${dir}/${program}.manifest)
  configure_file(${ZANDREL_RES}/program.manifest.in ${ZANDREL_RC_MANIFEST} @ONLY)
  configure_file(${ZANDREL_RES}/program.rc.in ${dir}/${program}.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/${program}.rc)
endfunction()
