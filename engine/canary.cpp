/*
 * Creates, checks, renews and deletes the canary file through a Folder, with one page buffer for
 * the data written and one for the copy read back. Write picks a fresh random name and creates it
 * as a new file. ReadBack and Renew drop the cached data before each open, so Matches compares
 * what the medium returns. The destructor removes the file only when Write created it and a folder
 * is still set.
 */
#include "engine/canary.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace zandrel {

namespace {

// Names taken by chance (or by a canary a killed run left) are skipped.
constexpr int kNameTries = 8;

constexpr char kNameStart[] = "zandrel-canary-";
constexpr char kNameEnd[] = ".tmp";
constexpr size_t kHexDigits = 16;

std::mt19937_64& Random() {
  // Each thread seeds its own generator once, joining two 32-bit random_device draws into 64 bits,
  // so no lock is needed.
  thread_local std::mt19937_64 random = [] {
    std::random_device seed;
    return std::mt19937_64((uint64_t{seed()} << 32) ^ seed());
  }();
  return random;
}

std::string RandomName() {
  char hex[kHexDigits + 1];
  // %016llx pads to exactly 16 digits; the 17th byte holds the terminator.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Random()()));
  return std::string(kNameStart) + hex + kNameEnd;
}

}  // namespace

bool Canary::IsCanaryName(const std::string& name) {
  // sizeof counts the terminator, hence the minus one: 15 + 16 + 4 gives 35, the only length a
  // canary name can have.
  const size_t start = sizeof kNameStart - 1, end = sizeof kNameEnd - 1;
  if (name.size() != start + kHexDigits + end) return false;
  if (name.compare(0, start, kNameStart) != 0 || name.compare(start + kHexDigits, end, kNameEnd) != 0) {
    return false;
  }
  // Upper-case hex is refused; RandomName never writes it.
  for (size_t i = start; i < start + kHexDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void Canary::MoveTo(Folder* folder, std::string prefix) {
  m_folder = folder;
  m_prefix = std::move(prefix);
  // Path stays empty until Write has named the file.
  if (!m_name.empty()) m_path = m_prefix + m_name;
}

std::vector<std::string> Canary::Leftovers(Folder& folder) {
  std::vector<std::string> names = folder.NamesWithExtension("tmp");
  std::erase_if(names, [](const std::string& name) { return !IsCanaryName(name); });
  return names;
}

Canary::Canary(Folder& folder, std::string prefix)
    : m_folder(&folder),
      m_prefix(std::move(prefix)),
      m_data(AllocatePages(kBytes)),
      m_back(AllocatePages(kBytes)) {}

Canary::~Canary() {
  if (!m_created || m_folder == nullptr) return;
  SystemError err;
  // Nothing is left to tell a failure to; the name says what the file is.
  m_folder->RemoveFile(m_name, &err);
}

void Canary::FillRandom() {
  auto* words = reinterpret_cast<uint64_t*>(m_data.get());
  // The 64 KiB fill 8192 words, each a fresh draw.
  for (size_t i = 0; i < kBytes / sizeof(uint64_t); ++i) words[i] = Random()();
}

bool Canary::Write(SystemError* err) {
  FillRandom();
  std::unique_ptr<File> file;
  // Only an existing name leads to another try; any other refusal ends Write at once, and Path
  // then names the name tried.
  for (int i = 0; i < kNameTries && !file; ++i) {
    m_name = RandomName();
    m_path = m_prefix + m_name;
    file = m_folder->CreateNew(m_name, err);
    if (!file && err->condition != ErrorCondition::kFileExists) return false;
  }
  if (!file) return false;
  m_created = true;
  if (!file->Write(m_data.get(), kBytes, err) || !file->Flush(err)) return false;
  const bool closed = file->Close(err);
  return closed;
}

bool Canary::Matches(File& file, Verdict* verdict, SystemError* err) {
  size_t got = 0;
  // False only when the read fails; a short read or any differing byte gives kLost.
  if (!file.Read(m_back.get(), kBytes, 0, &got, err)) return false;
  *verdict = got == kBytes && std::memcmp(m_back.get(), m_data.get(), kBytes) == 0 ? Verdict::kKept
                                                                                   : Verdict::kLost;
  return true;
}

bool Canary::ReadBack(Verdict* verdict, bool* cacheRuledOut, SystemError* err) {
  *cacheRuledOut = m_folder->DropCachedData(m_name);
  std::unique_ptr<File> file = m_folder->OpenExisting(m_name, err);
  return file && Matches(*file, verdict, err);
}

bool Canary::Renew(Verdict* verdict, bool* cacheRuledOut, bool* wrote, SystemError* err) {
  *wrote = false;
  // Each open comes after the drop: a file already open may still read
  // what the system kept of it.
  *cacheRuledOut = m_folder->DropCachedData(m_name);
  std::unique_ptr<File> file = m_folder->OpenForUpdate(m_name, err);
  if (!file || !Matches(*file, verdict, err)) return false;
  // A lost first check returns before anything is written.
  if (*verdict == Verdict::kLost) return true;

  FillRandom();
  *wrote = true;
  // wrote stays true exactly when this write or close is the step that failed.
  if (!file->Write(m_data.get(), kBytes, err) || !file->Close(err)) return false;
  *wrote = false;
  file.reset();
  // The second drop comes after the close, and cacheRuledOut stays true only when both drops ruled
  // the cache out.
  const bool ruledOut = m_folder->DropCachedData(m_name);
  *cacheRuledOut = *cacheRuledOut && ruledOut;
  file = m_folder->OpenForUpdate(m_name, err);
  return file && Matches(*file, verdict, err);
}

}  // namespace zandrel
