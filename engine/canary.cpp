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

Canary::Canary(Platform& platform, std::string folder)
    : m_platform(platform), m_folder(std::move(folder)), m_data(AllocatePages(kBytes)) {}

Canary::~Canary() {
  if (!m_created) return;
  SystemError err;
  // Nothing is left to tell a failure to; the name says what the file is.
  m_platform.RemoveFile(m_path, &err);
}

bool Canary::Write(SystemError* err) {
  std::random_device seed;
  std::mt19937_64 random((uint64_t{seed()} << 32) ^ seed());
  auto* words = reinterpret_cast<uint64_t*>(m_data.get());
  for (size_t i = 0; i < kBytes / sizeof(uint64_t); ++i) words[i] = random();

  const bool endsInSeparator = !m_folder.empty() && m_folder.back() == m_platform.Separator();
  const std::string prefix = endsInSeparator ? m_folder : m_folder + m_platform.Separator();
  std::unique_ptr<File> file;
  for (int i = 0; i < kNameTries && !file; ++i) {
    m_path = prefix + RandomName(random);
    file = m_platform.CreateNew(m_path, err);
    if (!file && err->condition != ErrorCondition::kFileExists) return false;
  }
  if (!file) return false;
  m_created = true;
  if (!file->Write(m_data.get(), kBytes, err) || !file->Flush(err)) return false;
  const bool closed = file->Close(err);
  return closed;
}

bool Canary::ReadBack(Verdict* verdict, bool* cacheRuledOut, SystemError* err) {
  *cacheRuledOut = m_platform.DropCachedData(m_path);
  std::unique_ptr<File> file = m_platform.OpenExisting(m_path, err);
  if (!file) return false;
  PageBuffer back = AllocatePages(kBytes);
  size_t got = 0;
  if (!file->Read(back.get(), kBytes, 0, &got, err)) return false;
  *verdict = got == kBytes && std::memcmp(back.get(), m_data.get(), kBytes) == 0 ? Verdict::kKept
                                                                                  : Verdict::kLost;
  return true;
}

}  // namespace zandrel
