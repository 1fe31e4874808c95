// Calls by full path for tests that set up or look at single files: each
// opens the file's folder (Platform::OpenFolder) and makes the call of
// Folder there. A failure to open the folder is the call's failure.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace zandrel::testing {

// Splits "dir/name" (either separator) into the folder and the name.
inline void SplitPath(const std::string& path, std::string* dir, std::string* name) {
  // Cuts at the last '/' or '\'. For example, "/stick/1.zdl" gives "/stick" and "1.zdl", "/x"
  // gives "/" and "x", and "x" with no separator gives "." and "x".
  const size_t cut = path.find_last_of("/\\");
  *dir = cut == std::string::npos ? "." : cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
  *name = cut == std::string::npos ? path : path.substr(cut + 1);
}

// The name is filled even when the folder fails to open; then the result is null and err holds
// OpenFolder's error.
inline std::unique_ptr<Folder> FolderOf(Platform& platform, const std::string& path,
                                        std::string* name, SystemError* err) {
  std::string dir;
  SplitPath(path, &dir, name);
  return platform.OpenFolder(dir, err);
}

// err carries either the folder's or the file call's failure. The Folder is destroyed on return
// while the caller keeps the File.
inline std::unique_ptr<File> CreateNewAt(Platform& platform, const std::string& path,
                                         SystemError* err) {
  std::string name;
  auto folder = FolderOf(platform, path, &name, err);
  return folder ? folder->CreateNew(name, err) : nullptr;
}

inline std::unique_ptr<File> OpenExistingAt(Platform& platform, const std::string& path,
                                            SystemError* err) {
  std::string name;
  auto folder = FolderOf(platform, path, &name, err);
  return folder ? folder->OpenExisting(name, err) : nullptr;
}

inline std::unique_ptr<File> OpenForUpdateAt(Platform& platform, const std::string& path,
                                             SystemError* err) {
  std::string name;
  auto folder = FolderOf(platform, path, &name, err);
  return folder ? folder->OpenForUpdate(name, err) : nullptr;
}

// The open error is dropped here; a missing folder and a refused drop both give false.
inline bool DropCachedDataAt(Platform& platform, const std::string& path) {
  std::string name;
  SystemError err;
  auto folder = FolderOf(platform, path, &name, &err);
  return folder && folder->DropCachedData(name);
}

inline bool RemoveFileAt(Platform& platform, const std::string& path, SystemError* err) {
  std::string name;
  auto folder = FolderOf(platform, path, &name, err);
  return folder && folder->RemoveFile(name, err);
}

// A folder that cannot be opened answers false, the same as a folder with no match.
inline bool AnyNameWithExtensionIn(Platform& platform, const std::string& dir,
                                   const std::string& extension) {
  SystemError err;
  auto folder = platform.OpenFolder(dir, &err);
  return folder && folder->AnyNameWithExtension(extension);
}

// Null freeBytes or totalBytes pass straight to VolumeSpace, which the volume test relies on.
inline bool VolumeSpaceOf(Platform& platform, const std::string& dir, uint64_t* freeBytes,
                          uint64_t* totalBytes, SystemError* err) {
  auto folder = platform.OpenFolder(dir, err);
  return folder && folder->VolumeSpace(freeBytes, totalBytes, err);
}

inline bool VolumeIdOf(Platform& platform, const std::string& dir, uint64_t* id, SystemError* err) {
  auto folder = platform.OpenFolder(dir, err);
  return folder && folder->VolumeId(id, err);
}

}  // namespace zandrel::testing
