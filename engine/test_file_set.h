// The test files of the target folder: their names, the folder they are made
// in, and what the folder holds (test data, free space, capacity).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace zandrel {

class TestFileSet {
 public:
  explicit TestFileSet(Platform& platform) : m_platform(platform) {}
  TestFileSet(const TestFileSet&) = delete;
  TestFileSet& operator=(const TestFileSet&) = delete;

  // Stores a copy of `dir`, or clears the target with nullptr; closes the
  // folder of the previous target.
  void SetTargetDir(const char* dir);
  const std::optional<std::string>& TargetDir() const { return m_targetDir; }
  // The same folder is now reached at `dir` (its medium was mounted again
  // elsewhere); the folder opened before stays as it is.
  void MoveTarget(const std::string& dir) { m_targetDir = dir; }

  // The name of test file n in the folder, and its path (for texts).
  static std::string FileLeaf(uint64_t n);
  std::string FileName(uint64_t n) const;
  // The target's path with a separator at its end, for the texts.
  std::string FolderPrefix() const;

  // The target folder, opened once for a run or a status query: every test
  // file (and the canary) is made, opened, listed and removed in the folder
  // that was opened, even when its path is renamed or swapped for a link
  // meanwhile. Holding it keeps the medium busy, so it is never kept
  // between runs.
  bool OpenFolder();
  void CloseFolder() { m_folder.reset(); }
  // Why the last OpenFolder failed; kNone after a success or without a
  // target.
  const SystemError& OpenError() const { return m_openError; }
  // The open folder; null when none is open.
  Folder* OpenedFolder() const { return m_folder.get(); }
  // The open folder, or one opened for this call alone into *ownFolder;
  // null with *err when neither can be had.
  Folder* UseFolder(std::unique_ptr<Folder>* ownFolder, SystemError* err);

  bool TestFilesExist();
  // The MByte of the set 1.zdl, 2.zdl, ... up to the first missing number;
  // MBYTES_BADFILES for a length that is not whole MByte, a short file with
  // a later one, or a name after 1.zdl that cannot be opened as a test file.
  uint64_t GetTestDataMB();
  // True when the first test file that cannot be opened (in the order of
  // the numbers) is held by another run.
  bool TestFileHeld();
  uint64_t GetFreeMB();      // or MBYTES_UNKNOWN
  uint64_t GetCapacityMB();  // or MBYTES_UNKNOWN
  // The identity of the folder's volume; nullopt when it cannot be read.
  std::optional<uint64_t> VolumeId();

 private:
  Platform& m_platform;
  std::optional<std::string> m_targetDir;
  std::unique_ptr<Folder> m_folder;
  SystemError m_openError;
};

}  // namespace zandrel
