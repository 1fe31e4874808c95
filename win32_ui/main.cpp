// zandrel.exe: the Windows desktop program. One test entry for the Wine
// tests: --choose-folder=PATH answers the folder chooser with PATH.
// --version prints the build on the console it was started from (a message
// box where there is none) and ends.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string_view>

#include "build_info/build_info.h"
#include "engine/test_job.h"
#include "platform/platform.h"
#include "win32_ui/folder_chooser.h"
#include "win32_ui/main_dialog.h"
#include "win32_ui/wide_text.h"

namespace {

// A program of the windows subsystem has no console of its own; the one of
// the command prompt that started it is borrowed for the text.
void ShowVersion() {
  const std::string text = zandrel::VersionText("zandrel");
  const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  DWORD mode = 0;
  bool shown = false;
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    if (GetConsoleMode(out, &mode)) {
      const std::wstring wide = zandrel::Wide(text);
      shown = WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    } else {
      shown = WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
    }
  }
  if (attached) FreeConsole();
  if (!shown) MessageBoxW(nullptr, zandrel::Wide(text).c_str(), L"Zandrel", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    constexpr std::wstring_view kChooseFolder = L"--choose-folder=";
    for (int i = 1; i < argc; ++i) {
      const std::wstring_view arg(argv[i]);
      if (arg == L"--version") {
        LocalFree(argv);
        ShowVersion();
        return 0;
      }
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
    // The program's one test job, on the real file system.
    zandrel::CTestJob job(zandrel::SystemPlatform());
    zandrel::CZandrelDlg dialog(instance, job);
    dialog.DoModal();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
