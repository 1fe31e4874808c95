// What the shared test sources take from POSIX and MinGW's C library lacks.
#pragma once

#ifdef __cplusplus
#include <direct.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

// Replaces the trailing "XXXXXX" of `pattern` and creates that folder.
inline char* mkdtemp(char* pattern) {
  const size_t length = std::strlen(pattern);
  if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static std::atomic<unsigned> counter{0};
  std::mt19937 random(std::random_device{}() + counter++);
  const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = length - 6; i < length; ++i) pattern[i] = letters[random() % 36];
    if (_mkdir(pattern) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}
#endif
