#include "engine/test_file_set.h"

#include "engine/text_format.h"
#include "engine/units.h"

namespace zandrel {

namespace {

constexpr const char* kExtension = "zdl";

// The folder as chosen, and the separator to put between it and a name: none
// when the folder already ends in one.
std::pair<std::string, std::string> FolderAndSeparator(const std::optional<std::string>& targetDir,
                                                       char separator) {
  const std::string dir = targetDir.value_or(std::string());
  const bool endsInSeparator = !dir.empty() && dir.back() == separator;
  return {dir, endsInSeparator ? std::string() : std::string(1, separator)};
}

}  // namespace

void TestFileSet::SetTargetDir(const char* dir) {
  m_folder.reset();
  m_targetDir.reset();
  if (dir) m_targetDir = std::string(dir);
}

std::string TestFileSet::FileLeaf(uint64_t n) { return FormatText("%llu.zdl", n); }

std::string TestFileSet::FileName(uint64_t n) const { return FolderPrefix() + FileLeaf(n); }

std::string TestFileSet::FolderPrefix() const {
  const auto [dir, separator] = FolderAndSeparator(m_targetDir, m_platform.Separator());
  return dir + separator;
}

bool TestFileSet::OpenFolder() {
  m_folder.reset();
  m_openError = SystemError{};
  if (!m_targetDir) return false;
  m_folder = m_platform.OpenFolder(*m_targetDir, &m_openError);
  if (m_folder) m_openError = SystemError{};
  return m_folder != nullptr;
}

Folder* TestFileSet::UseFolder(std::unique_ptr<Folder>* ownFolder, SystemError* err) {
  if (m_folder) return m_folder.get();
  if (!m_targetDir) {
    *err = SystemError{ErrorCondition::kFileNotFound, 0};
    return nullptr;
  }
  *ownFolder = m_platform.OpenFolder(*m_targetDir, err);
  return ownFolder->get();
}

bool TestFileSet::TestFilesExist() {
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  return folder != nullptr && folder->AnyNameWithExtension(kExtension);
}

uint64_t TestFileSet::GetTestDataMB() {
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder == nullptr) return 0;  // no file to be found, as with a missing 1.zdl
  uint64_t sumMB = 0;
  bool shortFileSeen = false;
  for (uint64_t n = 1;; ++n) {
    std::unique_ptr<File> file = folder->OpenExisting(FileLeaf(n), &err);
    // The set ends at the first missing number. A later name that is no test
    // file (a folder, a link, a pipe) or cannot be opened would stop the
    // verify with a failure, so the set is damaged; in place of 1.zdl there
    // is no set at all.
    if (!file) return err.condition == ErrorCondition::kFileNotFound || n == 1 ? sumMB : MBYTES_BADFILES;
    uint64_t size = 0;
    const bool sized = file->Size(&size, &err);
    file.reset();
    if (shortFileSeen) return MBYTES_BADFILES;
    // A size that cannot be read counts as a wrong length.
    if (!sized || (size & (MBYTE - 1)) != 0) return MBYTES_BADFILES;
    sumMB += size >> 20;
    if (size != FILE_BYTES) shortFileSeen = true;
  }
}

bool TestFileSet::TestFileHeld() {
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder == nullptr) return false;
  for (uint64_t n = 1;; ++n) {
    if (!folder->OpenExisting(FileLeaf(n), &err)) {
      return err.condition == ErrorCondition::kSharingViolation;
    }
  }
}

uint64_t TestFileSet::GetFreeMB() {
  uint64_t freeBytes = 0;
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder == nullptr || !folder->VolumeSpace(&freeBytes, nullptr, &err)) {
    return MBYTES_UNKNOWN;
  }
  return freeBytes >> 20;
}

uint64_t TestFileSet::GetCapacityMB() {
  uint64_t totalBytes = 0;
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder == nullptr || !folder->VolumeSpace(nullptr, &totalBytes, &err)) {
    return MBYTES_UNKNOWN;
  }
  return totalBytes >> 20;
}

std::optional<uint64_t> TestFileSet::VolumeId() {
  uint64_t id = 0;
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder != nullptr && folder->VolumeId(&id, &err)) return id;
  return std::nullopt;
}

}  // namespace zandrel
