#include "engine/test_job.h"
#include "texts/texts.h"

namespace zandrel {

namespace {

constexpr const char* kExtension = "zdl";

// The folder as chosen, and the separator to put between it and a name: none
// when the folder already ends in one.
std::pair<std::string, std::string> FolderAndSeparator(const CTestJob& job, char separator) {
  const std::string dir = job.m_targetDir.value_or(std::string());
  const bool endsInSeparator = !dir.empty() && dir.back() == separator;
  return {dir, endsInSeparator ? std::string() : std::string(1, separator)};
}

}  // namespace

void CTestJob::FormatTestFileName(uint64_t n) {
  const auto [dir, separator] = FolderAndSeparator(*this, m_platform.Separator());
  m_fileLeaf = FormatText("%llu.zdl", n);
  m_fileName = dir + separator + m_fileLeaf;
}

std::string CTestJob::FolderPrefix() const {
  const auto [dir, separator] = FolderAndSeparator(*this, m_platform.Separator());
  return dir + separator;
}

bool CTestJob::TestFilesExist() {
  const auto [dir, separator] = FolderAndSeparator(*this, m_platform.Separator());
  m_fileName = FormatText("%s%s*.zdl", dir, separator);
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  return folder != nullptr && folder->AnyNameWithExtension(kExtension);
}

uint64_t CTestJob::GetTestDataMB() {
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder == nullptr) return 0;  // no file to be found, as with a missing 1.zdl
  uint64_t sumMB = 0;
  bool shortFileSeen = false;
  for (uint64_t n = 1;; ++n) {
    FormatTestFileName(n);
    std::unique_ptr<File> file = folder->OpenExisting(m_fileLeaf, &err);
    if (!file) return sumMB;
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

bool CTestJob::TestFileHeld() {
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder == nullptr) return false;
  for (uint64_t n = 1;; ++n) {
    FormatTestFileName(n);
    if (!folder->OpenExisting(m_fileLeaf, &err)) {
      return err.condition == ErrorCondition::kSharingViolation;
    }
  }
}

uint64_t CTestJob::GetFreeMB() {
  uint64_t freeBytes = 0;
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder == nullptr || !folder->VolumeSpace(&freeBytes, nullptr, &err)) {
    return MBYTES_UNKNOWN;
  }
  return freeBytes >> 20;
}

uint64_t CTestJob::GetCapacityMB() {
  uint64_t totalBytes = 0;
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder == nullptr || !folder->VolumeSpace(nullptr, &totalBytes, &err)) {
    return MBYTES_UNKNOWN;
  }
  return totalBytes >> 20;
}

void CTestJob::SetTestAmount(uint64_t amountMB) {
  // Called on both threads; the interface reads both fields under m_lock.
  const uint64_t capacityMB = GetCapacityMB();
  std::optional<std::string> notice;
  if (capacityMB != MBYTES_UNKNOWN && capacityMB != amountMB) {
    notice = FormatText(LangText(MessageId::kOnlyPartTested), amountMB, capacityMB);
  }
  std::lock_guard<std::mutex> lock(m_lock);
  m_requestedMB = amountMB;
  m_noticeText = std::move(notice);
}

}  // namespace zandrel
