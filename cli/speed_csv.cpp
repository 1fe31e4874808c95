/*
 * Produces the --speed-csv output. SpeedCsvText turns a smoothed speed series into CSV rows, and
 * SpeedCsvTakesRunName catches a path that would land on one of the run's own names in the target
 * folder. SpeedCsvFile::Create opens the file as new before the run; Fill is then called once to
 * write the text and close the file. If Fill never runs, the destructor closes the file.
 */
#include "cli/speed_csv.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/cli_texts.h"
#include "engine/canary.h"
#include "engine/text_format.h"
#include "platform/folder_names.h"
#include "platform/new_file.h"

namespace zandrel::cli {

namespace {

// A missing rate gives an empty field; 3.14159 becomes "3.14".
std::string RateField(const std::optional<double>& rate) {
  // fmt formats independently of the C locale: always a decimal point.
  return rate ? fmt::format("{:.2f}", *rate) : std::string();
}

// Building the path from a u8string makes its bytes be read as UTF-8 and not in the narrow system
// encoding.
std::filesystem::path PathOfUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

bool SpeedCsvTakesRunName(const std::string& path, const std::string& targetDir) {
  const std::filesystem::path csv = PathOfUtf8(path);
  const std::u8string leaf = csv.filename().u8string();
  const std::string name(leaf.begin(), leaf.end());
  if (!HasExtension(name, "zdl") && !Canary::IsCanaryName(name)) return false;
  std::filesystem::path parent = csv.parent_path();
  // A bare file name has an empty parent, so "." stands for the current folder when the two
  // folders are compared.
  if (parent.empty()) parent = ".";
  std::error_code error;
  // With the error_code overload, a failed comparison (for example a folder that does not exist)
  // gives false instead of throwing.
  return std::filesystem::equivalent(parent, PathOfUtf8(targetDir), error);
}

std::string SpeedCsvText(const SpeedSeries& measured, uint64_t frequency) {
  const SpeedSeries series = measured.Smoothed(frequency);
  std::string text = "position_mb,write_mb_s,read_mb_s\n";
  for (size_t i = 0; i < series.BucketCount(); ++i) {
    // The position is the bucket index times the bucket size: with 64 MByte buckets, row 3 starts
    // at 192.
    text += fmt::format("{},{},{}\n", i * series.BucketMB(),
                        RateField(series.Rate(SpeedPhase::kWrite, i, frequency)),
                        RateField(series.Rate(SpeedPhase::kRead, i, frequency)));
  }
  return text;
}

std::unique_ptr<SpeedCsvFile> SpeedCsvFile::Create(const std::string& path, std::string* message) {
  int errnum = 0;
  std::FILE* file = CreateNewFile(path, &errnum);
  if (!file) {
    *message = errnum == EEXIST ? FormatText(SpeedCsvExistsText(), path)
                                : FormatText(SpeedCsvCreateText(), path, std::strerror(errnum));
    return nullptr;
  }
  return std::unique_ptr<SpeedCsvFile>(new SpeedCsvFile(path, file));
}

SpeedCsvFile::~SpeedCsvFile() {
  if (m_file) std::fclose(m_file);
}

bool SpeedCsvFile::Fill(const SpeedSeries& series, uint64_t frequency, std::string* message) {
  const std::string text = SpeedCsvText(series, frequency);
  // errno is cleared first so that a value left from earlier is not blamed on this write.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), m_file) == text.size();
  const int writeErrno = errno;
  // The file is closed even after a failed write, and m_file is cleared so the destructor does not
  // close it a second time.
  const bool closed = std::fclose(m_file) == 0;
  const int closeErrno = errno;
  m_file = nullptr;
  if (written && closed) return true;
  const int errnum = !written ? writeErrno : closeErrno;
  *message = FormatText(SpeedCsvWriteText(), m_path, std::strerror(errnum != 0 ? errnum : EIO));
  return false;
}

}  // namespace zandrel::cli
