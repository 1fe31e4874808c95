// The shell's folder chooser (IFileOpenDialog picking file-system folders).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace zandrel {

class FolderChooser {
 public:
  // Shows the chooser over `owner`, starting in `current` when set, else on
  // the first removable drive when one is present. Returns
  // the chosen folder's path, or nothing when the user cancels or the item
  // has no file-system path.
  static std::optional<std::wstring> Choose(HWND owner, const std::wstring& title,
                                            const std::optional<std::wstring>& current);

  // Test entry: every later Choose answers with `folder` without showing
  // anything (the chooser cannot be driven under Wine from outside).
  static void AnswerWith(std::wstring folder);
};

}  // namespace zandrel
