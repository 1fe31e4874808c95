// Runs a piece of a test in one interface language and restores German.
#pragma once

#include <cstdint>

#include "texts/texts.h"

namespace zandrel::test {

constexpr int32_t kGerman = 0;
constexpr int32_t kSecond = 1;
constexpr int32_t kEnglish = 2;

class ScopedLanguage {
 public:
  explicit ScopedLanguage(int32_t language) : m_previous(g_language) { g_language = language; }
  ~ScopedLanguage() { g_language = m_previous; }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  int32_t m_previous;
};

}  // namespace zandrel::test
