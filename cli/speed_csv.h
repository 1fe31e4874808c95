// --speed-csv FILE: the speed along the medium as CSV, one row per bucket:
//   position_mb,write_mb_s,read_mb_s
// The position is the bucket's first MByte; a rate is empty where the phase
// has no data. The file is created before the run starts and only if its
// name is free, so no file of the user is ever overwritten; it is filled
// when the run has ended (also after a stop or a failure).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/speed_series.h"

namespace zandrel::cli {

std::string SpeedCsvText(const SpeedSeries& series, uint64_t frequency);

// True when `path` lies directly in the folder `targetDir` (by identity, not
// by spelling) under a name that the run's own files may take: a test file
// (any *.zdl) or the canary. Such a CSV would break the run or its set.
bool SpeedCsvTakesRunName(const std::string& path, const std::string& targetDir);

class SpeedCsvFile {
 public:
  // Creates `path` as a new file; nothing and *message set (in the current
  // language) when the name is taken or the create fails.
  static std::unique_ptr<SpeedCsvFile> Create(const std::string& path, std::string* message);
  ~SpeedCsvFile();
  SpeedCsvFile(const SpeedCsvFile&) = delete;
  SpeedCsvFile& operator=(const SpeedCsvFile&) = delete;

  // Writes the text and closes the file; false and *message on failure.
  bool Fill(const SpeedSeries& series, uint64_t frequency, std::string* message);

 private:
  SpeedCsvFile(std::string path, std::FILE* file) : m_path(std::move(path)), m_file(file) {}
  std::string m_path;
  std::FILE* m_file;
};

}  // namespace zandrel::cli
