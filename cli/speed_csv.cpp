#include "cli/speed_csv.h"

#include <cerrno>
#include <cstring>

#include "cli/cli_texts.h"
#include "engine/text_format.h"
#include "platform/new_file.h"

namespace zandrel::cli {

namespace {

std::string RateField(const std::optional<double>& rate) {
  // fmt formats independently of the C locale: always a decimal point.
  return rate ? fmt::format("{:.2f}", *rate) : std::string();
}

}  // namespace

std::string SpeedCsvText(const SpeedSeries& measured, uint64_t frequency) {
  const SpeedSeries series = measured.Smoothed(frequency);
  std::string text = "position_mb,write_mb_s,read_mb_s\n";
  for (size_t i = 0; i < series.BucketCount(); ++i) {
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
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), m_file) == text.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(m_file) == 0;
  const int closeErrno = errno;
  m_file = nullptr;
  if (written && closed) return true;
  const int errnum = !written ? writeErrno : closeErrno;
  *message = FormatText(SpeedCsvWriteText(), m_path, std::strerror(errnum != 0 ? errnum : EIO));
  return false;
}

}  // namespace zandrel::cli
