/*
 * Picks a target folder through the shell's COM file-open dialog in folder mode and returns its
 * file-system path. An answer set by AnswerWith takes precedence over the dialog. The dialog
 * starts in the current target or, without one, on the first removable drive that GetLogicalDrives
 * and GetDriveTypeW report. COM references are released by a small scope owner, and COM must
 * already be initialised on the calling thread.
 */
#include "win32_ui/folder_chooser.h"

#include <shobjidl.h>

#include "dialog_logic/removable_drive.h"
#include "win32_ui/wide_text.h"

namespace zandrel {

namespace {

// Once set, it stays set for the rest of the process, and every Choose returns it.
std::optional<std::wstring> g_answer;

// Releases a COM interface when it leaves scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (m_p) m_p->Release();
  }
  // Copying is deleted so a reference is never released twice.
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  // Hands the empty slot to a creating call. Each ComPtr here is filled only once.
  T** Out() { return &m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

}  // namespace

void FolderChooser::AnswerWith(std::wstring folder) { g_answer = std::move(folder); }

std::optional<std::wstring> FolderChooser::Choose(HWND owner, const std::wstring& title,
                                                  const std::optional<std::wstring>& current) {
  // A set answer skips COM entirely, so no dialog is created or shown.
  if (g_answer) return g_answer;
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(dialog.Out())))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // FOS_NOCHANGEDIR: the process never keeps a current directory on the
  // stick, which would stop "safely remove" between runs.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  dialog->SetTitle(title.c_str());
  std::optional<std::wstring> startIn = current;
  if (!startIn) {
    // FirstRemovableDrive receives the drive bitmask and a test for each letter. For letter E the
    // test asks GetDriveTypeW about L"E:\\".
    const std::optional<std::string> stick = FirstRemovableDrive(GetLogicalDrives(), [](char letter) {
      const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
      return GetDriveTypeW(root) == DRIVE_REMOVABLE;
    });
    if (stick) startIn = Wide(*stick);
  }
  if (startIn) {
    ComPtr<IShellItem> start;
    // A start path that does not parse is passed over, and the dialog opens wherever the shell
    // places it.
    if (SUCCEEDED(SHCreateItemFromParsingName(startIn->c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(start.Out())))) {
      dialog->SetFolder(start.operator->());
    }
  }
  // Show fails on cancel as well as on error, and both give nothing.
  if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled
  ComPtr<IShellItem> item;
  if (FAILED(dialog->GetResult(item.Out()))) return std::nullopt;
  PWSTR path = nullptr;
  // With FOS_FORCEFILESYSTEM the result normally has a path. A failure here still returns nothing.
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::wstring chosen(path);
  // The string was allocated by the shell, so it is freed only after it has been copied.
  CoTaskMemFree(path);
  return chosen;
}

}  // namespace zandrel
