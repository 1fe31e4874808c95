/*
 * Opens the folder and asks it MayUse; a folder that cannot be opened counts as unusable.
 */
#include "platform/folder_access.h"

namespace zandrel {

bool IsUsableFolder(Platform& platform, const std::string& path, bool forWriting) {
  SystemError err;
  const std::unique_ptr<Folder> folder = platform.OpenFolder(path, &err);
  return folder != nullptr && folder->MayUse(forWriting);
}

}  // namespace zandrel
