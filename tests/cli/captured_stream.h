// A temporary FILE* that a printer writes to, and what it wrote.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace zandrel::cli {

class CapturedStream {
 public:
  CapturedStream() : m_file(std::tmpfile()) {
    if (m_file == nullptr) throw std::runtime_error("no temporary file");
  }
  ~CapturedStream() { std::fclose(m_file); }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* get() const { return m_file; }

  // Everything written so far.
  std::string Text() const {
    std::fflush(m_file);
    std::rewind(m_file);
    std::string text;
    for (int c; (c = std::fgetc(m_file)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }

 private:
  std::FILE* m_file;
};

}  // namespace zandrel::cli
