#include "engine/compute_lane.h"
#include "engine/early_warning.h"
#include "engine/kernels/pattern_kernels.h"
#include "engine/lang.h"
#include "engine/running_flag.h"
#include "engine/test_job.h"

namespace zandrel {

namespace {

constexpr const char* kCreateGerman = "Fehler beim Anlegen der Datei '%s'.";
constexpr const char* kCreateSecond = "Ошибка создания файла '%s'.";
constexpr const char* kWriteGerman =
    "Fehler beim Schreiben der Datei '%s', Offset 0x%llx.\r\n"
    "Bis hierher geschriebene Testdaten können trotzdem geprüft werden.";
constexpr const char* kWriteSecond =
    "Ошибка записи файла '%s', смещение 0x%llx.\r\n"
    "По-прежнему можно проверить тестовые данные, записанные до этого момента.";
constexpr const char* kFullGerman =
    "Datenträger schneller als erwartet voll!\r\n"
    "Zu Beginn waren %lld MByte frei, aber es konnten nur\r\n"
    "%lld MByte geschrieben werden.\r\n";
constexpr const char* kFullSecond =
    "Диск был заполнен раньше, чем ожидалось!\r\n"
    "Было доступно %llld МБайт, но только\r\n"
    "%lld МБайт удалось записать.\r\n";
constexpr const char* kFlushGerman = "Fehler beim Finalisieren der Datei '%s'.";
constexpr const char* kFlushSecond = "Ошибка финализации файла '%s'.";
constexpr const char* kCloseGerman = "Fehler beim Schließen der Datei '%s'.";
constexpr const char* kCloseSecond = "Ошибка закрытия файла '%s'.";

}  // namespace

void CTestJob::WriteTestFiles() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_progress.m_writeRunning = true;
    m_progress.m_writeStarted = true;
    m_progress.m_writtenMB = 0;
    m_progress.m_writeStartTicks = QueryTicks();
    m_progress.m_writeEndTicks = QueryTicks();
  }
  RunningFlag running(m_progress.m_writeRunning);

  uint64_t dataEnd = RequestedMB() * MBYTE;
  uint64_t offset = 0;
  uint64_t n = 0;

  // Two units in turn: while the medium takes one, the lane fills the next.
  PageBuffer pair = TryAllocateUnits(2, UNIT_BYTES);
  const bool overlap = pair != nullptr;
  unsigned char* const units[2] = {overlap ? pair.get() : m_buffer.get(),
                                   overlap ? pair.get() + UNIT_BYTES : m_buffer.get()};
  int current = 0;
  bool filled = false;  // the lane has filled (or is filling) units[current] for `offset`
  ComputeLane filler([](unsigned char* unit, uint64_t at) {
    kernels::FillPatternWords(reinterpret_cast<uint64_t*>(unit), SECTORS_PER_UNIT, at);
  });
  EarlySampler sampler(*this);

  while (offset < dataEnd) {
    ++n;
    FormatTestFileName(n);
    CheckTargetVolume();
    const uint64_t fileStart = offset;

    SystemError err;
    std::unique_ptr<File> file = TargetFolder().CreateNew(m_fileLeaf, &err);
    if (!file) {
      if (m_useAllSpace && err.condition == ErrorCondition::kDiskFull) {
        AcceptFullMedium();
        return;
      }
      FailJobWithSystemError(err, LangText(kCreateGerman, kCreateSecond), m_fileName);
    }
    if (!file->IsDirect()) m_withoutDirectIo = true;

    const uint64_t fileEnd = fileStart + FILE_BYTES;
    while (offset < fileEnd && offset < dataEnd) {
      if (m_progress.m_abort) return;  // the file closes without a flush
      if (!filled) filler.Start(units[current], offset);
      filler.Wait();
      // The next unit is filled while this one goes to the medium; when the
      // phase ends first, it is never written.
      const uint64_t next = offset + UNIT_BYTES;
      filled = overlap && next < dataEnd;
      if (filled) filler.Start(units[1 - current], next);
      const uint64_t writeStart = QueryTicks();
      if (!file->Write(units[current], UNIT_BYTES, &err)) {
        if (m_useAllSpace && err.condition == ErrorCondition::kDiskFull) {
          AcceptFullMedium();  // or the failure exit, which closes the file
          dataEnd = offset;
          break;
        }
        file.reset();
        FailJobWithSystemError(err, LangText(kWriteGerman, kWriteSecond), m_fileName,
                               offset - fileStart);
      }
      const uint64_t writeEnd = QueryTicks();
      std::lock_guard<std::mutex> lock(m_lock);
      ++m_progress.m_writtenMB;
      m_progress.m_writeEndTicks = writeEnd;
      m_speed.Add(SpeedPhase::kWrite, offset / UNIT_BYTES, writeEnd - writeStart);
      offset = next;
      if (overlap) current = 1 - current;
    }

    if (!file->Flush(&err)) {
      file.reset();
      FailJobWithSystemError(err, LangText(kFlushGerman, kFlushSecond), m_fileName);
    }
    const bool closed = file->Close(&err);
    file.reset();
    if (!closed) FailJobWithSystemError(err, LangText(kCloseGerman, kCloseSecond), m_fileName);

    if (sampler.AfterFileClosed(offset / UNIT_BYTES) && m_stopAtFirstSign && offset < dataEnd) {
      EndWriteAtFirstSign();
      return;
    }
  }
}

void CTestJob::EndWriteAtFirstSign() {
  SetTestAmount(m_progress.m_writtenMB);  // only this thread writes it
  std::lock_guard<std::mutex> lock(m_lock);
  m_progress.m_totalMB = 2 * m_requestedMB;
}

void CTestJob::AcceptFullMedium() {
  const uint64_t requestedMB = RequestedMB();
  const uint64_t writtenMB = m_progress.m_writtenMB;  // only this thread writes it
  const uint64_t shortfall = requestedMB - writtenMB;
  const uint64_t tolerance = (requestedMB >> 20) + 1;
  if (shortfall > tolerance) {
    FailJob(LangText(kFullGerman, kFullSecond), static_cast<int64_t>(requestedMB),
            static_cast<int64_t>(writtenMB));
  }
  SetTestAmount(writtenMB);
  std::lock_guard<std::mutex> lock(m_lock);
  m_progress.m_totalMB = 2 * m_requestedMB;
}

}  // namespace zandrel
