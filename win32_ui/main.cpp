// zandrel.exe: the Windows desktop program. One test entry for the Wine
// tests: --choose-folder=PATH answers the folder chooser with PATH.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string_view>

#include "win32_ui/folder_chooser.h"
#include "win32_ui/main_dialog.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    constexpr std::wstring_view kChooseFolder = L"--choose-folder=";
    for (int i = 1; i < argc; ++i) {
      const std::wstring_view arg(argv[i]);
      if (arg.substr(0, kChooseFolder.size()) == kChooseFolder) {
        zandrel::FolderChooser::AnswerWith(std::wstring(arg.substr(kChooseFolder.size())));
      }
    }
    LocalFree(argv);
  }
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The folder chooser is a COM object of the shell.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  {
    zandrel::CZandrelDlg dialog(instance);
    dialog.DoModal();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
