#include "engine/canary_step.h"

#include "engine/lang.h"

namespace zandrel {

namespace {

// The texts of the test files' own failures, for the canary's file.
constexpr const char* kWriteGerman = "Fehler beim Schreiben der Datei '%s', Offset 0x%llx.";
constexpr const char* kWriteSecond = "Ошибка записи файла '%s', смещение 0x%llx.";
constexpr const char* kReadGerman = "Fehler beim Lesen der Datei '%s', Offset 0x%llx.";
constexpr const char* kReadSecond = "Ошибка чтения файла '%s', offset 0x%llx.";

}  // namespace

const char* CanaryLostText() {
  return LangText(
      "Der Datenträger behält nicht, was auf ihn geschrieben wird: Zufallsdaten, die dieser "
      "Test geschrieben hat, ließen sich nicht unverändert zurücklesen. Der Datenträger ist "
      "defekt (womöglich unbemerkt schreibgeschützt); auch scheinbar fehlerfreie Testdaten "
      "können von einem früheren Test stammen.\r\n",
      "Диск не сохраняет то, что на него записывается: случайные данные, записанные этим "
      "тестом, не удалось прочитать обратно без изменений. Диск неисправен (возможно, "
      "незаметно стал доступен только для чтения); даже на вид безошибочные тестовые данные "
      "могут остаться от предыдущего теста.\r\n");
}

bool WriteRunCanary(CTestJob& job, Canary& canary) {
  SystemError err;
  if (canary.Write(&err)) return true;
  if (!canary.Created()) return false;
  // Write, flush and close fail alike: nothing of the canary is on the medium.
  job.FailJobWithSystemError(err, LangText(kWriteGerman, kWriteSecond), canary.Path(), 0ULL);
}

bool RoomLeftBesideCanary(CTestJob& job) {
  uint64_t freeBytes = 0;
  SystemError err;
  if (!job.TargetFolder().VolumeSpace(&freeBytes, nullptr, &err)) {
    if (job.UseAllSpace()) job.RefuseEmptyRun();
    return true;  // the write phase meets the failure itself
  }
  const uint64_t freeMB = freeBytes >> 20;
  const uint64_t amountMB = job.RequestedMB();
  if (!job.UseAllSpace()) return freeMB >= amountMB;
  if (freeMB == 0) job.RefuseEmptyRun();
  if (freeMB < amountMB) {
    job.SetTestAmount(freeMB);
    job.SetProgressTotalMB(job.Parameters().verify ? 2 * freeMB : freeMB);
  }
  return true;
}

bool RunCanaryKept(CTestJob& job, Canary& canary) {
  Canary::Verdict verdict = Canary::Verdict::kKept;
  bool ruledOut = true;
  SystemError err;
  if (!canary.ReadBack(&verdict, &ruledOut, &err)) {
    job.FailJobWithSystemError(err, LangText(kReadGerman, kReadSecond), canary.Path(), 0ULL);
  }
  if (!ruledOut) job.NoteCacheNotRuledOut();
  return verdict == Canary::Verdict::kKept;
}

}  // namespace zandrel
