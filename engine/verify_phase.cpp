#include "engine/compute_lane.h"
#include "engine/lang.h"
#include "engine/running_flag.h"
#include "engine/test_job.h"

namespace zandrel {

namespace {

constexpr const char* kOpenGerman = "Fehler beim Öffnen der Datei '%s'.";
constexpr const char* kOpenSecond = "Ошибка открытия файла '%s'.";
constexpr const char* kReadGerman = "Fehler beim Lesen der Datei '%s', Offset 0x%llx.";
constexpr const char* kReadSecond = "Ошибка чтения файла '%s', offset 0x%llx.";
constexpr const char* kSizeGerman =
    "Fehler: Größe der Datei '%s' ist kein Vielfaches von %llu Byte.\r\n"
    "Möglicherweise liegen Fehler im Dateisystem vor.\r\n";
constexpr const char* kSizeSecond =
    "Ошибка: Размер файла '%s' не совпадает с %llu байтом.\r\n"
    "Похоже, что файловая система повреждена.\r\n";
constexpr const char* kAmountGerman =
    "Hier ist was faul: %llu MByte Testdaten erwartet,\r\n"
    "aber nur %llu gefunden!\r\n"
    "Möglicherweise liegen Fehler im Dateisystem vor oder\r\n"
    "ein anderer Prozess hat zwischenzeitlich Dateien gelöscht.\r\n";
constexpr const char* kAmountSecond =
    "Шеф, здесь что-то не так.. %llu MByte тестовых данных\r\n"
    "ожидалось, но только %llu найдено!\r\n"
    "Вероятно, файловая система повреждена или другой\r\n"
    "процесс удалил некоторые тестовые файлы.\r\n";

}  // namespace

void CTestJob::VerifyPass() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_progress.m_verifyRunning = true;
    m_progress.m_verifyStarted = true;
    m_progress.m_errorFound = false;
    m_progress.m_verifiedMB = 0;
    m_progress.m_sectorsSlightlyChanged = 0;
    m_progress.m_sectorsOverwritten = 0;
    m_progress.m_sectorsOk = 0;
    m_progress.m_sectorsCorrupted = 0;
    m_progress.m_sectorsAliased = 0;
    m_progress.m_verifyStartTicks = QueryTicks();
    m_progress.m_verifyEndTicks = QueryTicks();
  }
  RunningFlag running(m_progress.m_verifyRunning);
  m_foreignOffsets.clear();

  // Two units in turn: while the next one is read, the lane classifies the
  // one before and counts it. It runs one unit at a time and in the order of
  // the offsets, so the counters and the first-error record grow exactly as
  // if every unit were checked right after its read.
  PageBuffer spare = TryAllocateUnit(UNIT_BYTES);
  const bool overlap = spare != nullptr;
  unsigned char* const units[2] = {m_buffer.get(), overlap ? spare.get() : m_buffer.get()};
  int current = 0;
  ComputeLane checker([this](unsigned char* unit, uint64_t at) {
    CheckUnit(unit, at);
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_progress.m_verifiedMB;
    m_progress.m_verifyEndTicks = QueryTicks();
  });

  uint64_t offset = 0;
  for (uint64_t n = 1;; ++n) {
    FormatTestFileName(n);
    CheckTargetVolume();
    const uint64_t fileStart = offset;

    SystemError err;
    std::unique_ptr<File> file = m_platform.OpenExisting(m_fileName, &err);
    if (!file) {
      if (err.condition != ErrorCondition::kFileNotFound) {
        FailJobWithSystemError(err, LangText(kOpenGerman, kOpenSecond), m_fileName);
      }
      break;  // the set ends at the first missing number
    }
    if (!file->IsDirect()) m_withoutDirectIo = true;

    for (;;) {
      if (m_progress.m_abort) return;  // the unit in hand is still classified and counted
      size_t got = 0;
      if (!overlap) checker.Wait();
      const bool read = file->Read(units[current], UNIT_BYTES, &got, &err);
      // Whatever the read brought, the unit before it is classified and
      // counted first, so a failure leaves the figures of every unit read.
      checker.Wait();
      if (!read) {
        file.reset();
        // Within the file, also when an earlier file of the set was short.
        FailJobWithSystemError(err, LangText(kReadGerman, kReadSecond), m_fileName,
                               offset - fileStart);
      }
      if (got == 0) break;
      if (got != UNIT_BYTES) {
        file.reset();
        FailJob(LangText(kSizeGerman, kSizeSecond), m_fileName, UNIT_BYTES);
      }
      checker.Start(units[current], offset);
      offset += UNIT_BYTES;
      if (overlap) current = 1 - current;
    }
  }

  checker.Wait();
  const uint64_t requestedMB = RequestedMB();
  const uint64_t verifiedMB = m_progress.m_verifiedMB;  // the lane is idle, nothing else writes it
  if (verifiedMB != requestedMB) {
    FailJob(LangText(kAmountGerman, kAmountSecond), requestedMB, verifiedMB);
  }
}

}  // namespace zandrel
