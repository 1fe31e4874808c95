#include "engine/canary.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace zandrel {

namespace {

// Names taken by chance (or by a canary a killed run left) are skipped.
constexpr int kNameTries = 8;

std::string RandomName(std::mt19937_64& random) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
  return std::string("zandrel-canary-") + hex + ".tmp";
}

}  // namespace

Canary::Canary(Folder& folder, std::string prefix)
    : m_folder(folder), m_prefix(std::move(prefix)), m_data(AllocatePages(kBytes)) {}

Canary::~Canary() {
  if (!m_created) return;
  SystemError err;
  // Nothing is left to tell a failure to; the name says what the file is.
  m_folder.RemoveFile(m_name, &err);
}

bool Canary::Write(SystemError* err) {
  std::random_device seed;
  std::mt19937_64 random((uint64_t{seed()} << 32) ^ seed());
  auto* words = reinterpret_cast<uint64_t*>(m_data.get());
  for (size_t i = 0; i < kBytes / sizeof(uint64_t); ++i) words[i] = random();

  std::unique_ptr<File> file;
  for (int i = 0; i < kNameTries && !file; ++i) {
    m_name = RandomName(random);
    m_path = m_prefix + m_name;
    file = m_folder.CreateNew(m_name, err);
    if (!file && err->condition != ErrorCondition::kFileExists) return false;
  }
  if (!file) return false;
  m_created = true;
  if (!file->Write(m_data.get(), kBytes, err) || !file->Flush(err)) return false;
  const bool closed = file->Close(err);
  return closed;
}

bool Canary::ReadBack(Verdict* verdict, bool* cacheRuledOut, SystemError* err) {
  *cacheRuledOut = m_folder.DropCachedData(m_name);
  std::unique_ptr<File> file = m_folder.OpenExisting(m_name, err);
  if (!file) return false;
  PageBuffer back = AllocatePages(kBytes);
  size_t got = 0;
  if (!file->Read(back.get(), kBytes, 0, &got, err)) return false;
  *verdict = got == kBytes && std::memcmp(back.get(), m_data.get(), kBytes) == 0 ? Verdict::kKept
                                                                                  : Verdict::kLost;
  return true;
}

}  // namespace zandrel
