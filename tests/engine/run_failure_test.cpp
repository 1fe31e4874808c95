/*
 * Drives WorkerThreadProc on a simulated stick into one failure after another. Each case picks the
 * language, volume size and amount, and whether to write first, then injects its failure. It
 * expects the run to return 1, post its end once, leave exactly the expected text and show neither
 * phase running. Cases with verifiedMB also check that only units before the failure counted. The
 * last test pulls the stick only after the whole set was read and expects no error.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/canary.h"
#include "tests/engine/engine_fixture.h"

namespace zandrel::testing {
namespace {

using Op = SimVolume::Op;

// These are the injected errors; each expected text ends with the error's description and errno,
// as in "(Input/output error Code 5)".
const SystemError kIoError{ErrorCondition::kIoError, EIO};
const SystemError kDenied{ErrorCondition::kAccessDenied, EACCES};

// With language 0 the expected texts are German, with 1 Russian; amountMB is in MByte, and write
// makes the run write the set before verifying it.
struct FailureCase {
  const char* what;
  int32_t language;
  uint64_t volumeBytes;
  uint64_t amountMB;
  bool write;
  std::function<void(SimStick&)> setup;  // after PrepareRun
  std::string message;
  // When set: the units counted before the failure. Later units may have
  // been read ahead already and must not count.
  std::optional<uint64_t> verifiedMB = std::nullopt;
};

// These are zero bytes, not the pattern. Bytes(0) is an empty file 1 that makes creating it fail
// with EEXIST, and Bytes(512) is a file shorter than one unit.
std::vector<unsigned char> Bytes(uint64_t n) { return std::vector<unsigned char>(n); }

// The stick goes away once the verify has checked the volume for file `n`
// and before it opens it; the open then answers `openError`.
void PullBeforeOpen(SimStick& s, uint64_t n, SystemError openError) {
  // The hook outlives this call, so n and openError are copied into it; only the stick is held by
  // reference, and the stick owns the volume that keeps the hook.
  s.volume.SetHook([&s, n, openError](Op op, uint64_t, const std::string& path) {
    // A kDropCache of the file before the verify starts is ignored, so in a run that writes file n
    // first the stick stays until the verify.
    if (op == Op::kDropCache && path == s.FileName(n) && s.job.Snapshot().m_verifyStarted) {
      // From here on volume queries fail, so both the verify's volume check and the open of file n
      // meet the missing medium.
      s.volume.SetVolumeQueryFails(true);
      s.volume.FailAt(Op::kOpen, s.FileName(n), 0, openError);
    }
  });
}

TEST(RunFailure, EveryFailureEndsTheRunWithItsText) {
  const uint64_t G = GBYTE;
  const std::vector<FailureCase> cases = {
      {"create denied", 0, 4 * G, 2, true,
       [](SimStick& s) { s.volume.FailAt(Op::kCreate, s.FileName(1), 0, kDenied); },
       "Fehler beim Anlegen der Datei '/stick/1.zdl'.\r\n(Permission denied Code 13)\r\n"},
      {"create denied, second language", 1, 4 * G, 2, true,
       [](SimStick& s) { s.volume.FailAt(Op::kCreate, s.FileName(1), 0, kDenied); },
       "Ошибка создания файла '/stick/1.zdl'.\r\n(Permission denied Code 13)\r\n"},
      {"test file exists", 0, 4 * G, 2, true,
       [](SimStick& s) { s.volume.PutFile(s.FileName(1), Bytes(0)); },
       "Fehler beim Anlegen der Datei '/stick/1.zdl'.\r\n(File exists Code 17)\r\n"},
      {"write fails in unit 3 of file 1", 0, 4 * G, 5, true,
       [](SimStick& s) { s.volume.FailAt(Op::kWrite, s.FileName(1), 2, kIoError); },
       "Fehler beim Schreiben der Datei '/stick/1.zdl', Offset 0x200000.\r\n"
       "Bis hierher geschriebene Testdaten können trotzdem geprüft werden.\r\n"
       "(Input/output error Code 5)\r\n"},
      {"write fails in unit 3 of file 2", 1, 4 * G, 1027, true,
       [](SimStick& s) { s.volume.FailAt(Op::kWrite, s.FileName(2), 2, kIoError); },
       "Ошибка записи файла '/stick/2.zdl', смещение 0x200000.\r\n"
       "По-прежнему можно проверить тестовые данные, записанные до этого момента.\r\n"
       "(Input/output error Code 5)\r\n"},
      {"typed amount meets a full medium", 0, 4 * MBYTE, 6, true, [](SimStick&) {},
       "Fehler beim Schreiben der Datei '/stick/1.zdl', Offset 0x400000.\r\n"
       "Bis hierher geschriebene Testdaten können trotzdem geprüft werden.\r\n"
       "(No space left on device Code 28)\r\n"},
      // The canary takes its 64 KByte first: 14 MByte are free for the test
      // files, 12 fit.
      {"medium full too early", 0, 15 * MBYTE, 0, true,
       [](SimStick& s) { s.volume.SetWriteLimit(12 * MBYTE + Canary::kBytes); },
       "Datenträger schneller als erwartet voll!\r\nZu Beginn waren 14 MByte frei, aber es "
       "konnten nur\r\n12 MByte geschrieben werden.\r\n"},
      {"medium full too early, second language", 1, 15 * MBYTE, 0, true,
       [](SimStick& s) { s.volume.SetWriteLimit(12 * MBYTE + Canary::kBytes); },
       "Диск был заполнен раньше, чем ожидалось!\r\nБыло доступно 14 МБайт, но только\r\n"
       "12 МБайт удалось записать.\r\n"},
      {"flush fails", 0, 4 * G, 2, true,
       [](SimStick& s) { s.volume.FailAt(Op::kFlush, s.FileName(1), 0, kIoError); },
       "Fehler beim Finalisieren der Datei '/stick/1.zdl'.\r\n(Input/output error Code 5)\r\n"},
      {"flush fails, second language", 1, 4 * G, 2, true,
       [](SimStick& s) { s.volume.FailAt(Op::kFlush, s.FileName(1), 0, kIoError); },
       "Ошибка финализации файла '/stick/1.zdl'.\r\n(Input/output error Code 5)\r\n"},
      {"close fails", 0, 4 * G, 2, true,
       [](SimStick& s) { s.volume.FailAt(Op::kClose, s.FileName(1), 0, kIoError); },
       "Fehler beim Schließen der Datei '/stick/1.zdl'.\r\n(Input/output error Code 5)\r\n"},
      {"close fails, second language", 1, 4 * G, 2, true,
       [](SimStick& s) { s.volume.FailAt(Op::kClose, s.FileName(1), 0, kIoError); },
       "Ошибка закрытия файла '/stick/1.zdl'.\r\n(Input/output error Code 5)\r\n"},
      {"test file held by another program", 0, 4 * G, 2, false,
       [](SimStick& s) {
         s.volume.PutFile(s.FileName(1), PatternData(0, 2));
         // The file holds valid pattern but is held open, so the open answers EBUSY; the expected
         // text takes that number from EBUSY itself rather than from a literal.
         s.volume.HoldOpen(s.FileName(1), true);
       },
       "Fehler beim Öffnen der Datei '/stick/1.zdl'.\r\n"
       "(Device or resource busy Code " + std::to_string(EBUSY) + ")\r\n"},
      {"open denied, second language", 1, 4 * G, 2, false,
       [](SimStick& s) {
         s.volume.PutFile(s.FileName(1), PatternData(0, 2));
         // The data are valid, so only the injected open failure can end the run.
         s.volume.FailAt(Op::kOpen, s.FileName(1), 0, kDenied);
       },
       "Ошибка открытия файла '/stick/1.zdl'.\r\n(Permission denied Code 13)\r\n"},
      {"read fails in unit 3 of file 1", 0, 4 * G, 4, false,
       [](SimStick& s) {
         s.volume.PutFile(s.FileName(1), PatternData(0, 4));
         // Read index 2 fails at 2 * 0x100000 = 0x200000. Only units 0 and 1 count (verifiedMB 2),
         // even though later units may already have been read ahead.
         s.volume.FailAt(Op::kRead, s.FileName(1), 2, kIoError);
       },
       "Fehler beim Lesen der Datei '/stick/1.zdl', Offset 0x200000.\r\n"
       "(Input/output error Code 5)\r\n",
       2},
      {"read fails in unit 3 of file 2", 1, 4 * G, 1027, true,
       [](SimStick& s) {
         // Armed when the verify opens file 2: the write phase's early samples
         // read that unit too.
         s.volume.SetHook([&s](Op op, uint64_t, const std::string& path) {
           if (op == Op::kOpen && path == s.FileName(2) && s.job.Snapshot().m_verifyStarted) {
             // File 1 holds 1024 MByte, so an amount of 1027 puts three units in file 2. Failing
             // its unit 2 leaves 1024 + 2 = 1026 MByte verified.
             s.volume.FailAt(Op::kRead, s.FileName(2), 2, kIoError);
           }
         });
       },
       "Ошибка чтения файла '/stick/2.zdl', offset 0x200000.\r\n(Input/output error Code 5)\r\n",
       1026},
      {"a read returns part of a unit", 0, 4 * G, 2, false,
       [](SimStick& s) {
         std::vector<unsigned char> data = PatternData(0, 2);
         // The file is one MByte plus 512 bytes. Unit 0 checks out (verifiedMB 1), then the second
         // read gets only 512 bytes, and the size text ends the run.
         data.resize(MBYTE + 512);
         s.volume.PutFile(s.FileName(1), data);
       },
       "Fehler: Größe der Datei '/stick/1.zdl' ist kein Vielfaches von 1048576 Byte.\r\n"
       "Möglicherweise liegen Fehler im Dateisystem vor.\r\n",
       1},
      {"a read returns part of a unit, second language", 1, 4 * G, 2, false,
       [](SimStick& s) { s.volume.PutFile(s.FileName(1), Bytes(512)); },
       "Ошибка: Размер файла '/stick/1.zdl' не совпадает с 1048576 байтом.\r\n"
       "Похоже, что файловая система повреждена.\r\n"},
      {"less test data than expected", 0, 4 * G, 3, false,
       [](SimStick& s) { s.volume.PutFile(s.FileName(1), PatternData(0, 2)); },
       "Hier ist was faul: 3 MByte Testdaten erwartet,\r\naber nur 2 gefunden!\r\n"
       "Möglicherweise liegen Fehler im Dateisystem vor oder\r\n"
       "ein anderer Prozess hat zwischenzeitlich Dateien gelöscht.\r\n",
       2},
      {"a further file after the expected ones", 1, 4 * G, 2, false,
       [](SimStick& s) {
         s.volume.PutFile(s.FileName(1), PatternData(0, 2));
         // File 2 continues the pattern at 2 MByte, so its data are sound; 2 MByte were expected
         // and 3 are found.
         s.volume.PutFile(s.FileName(2), PatternData(2 * MBYTE, 1));
       },
       "Шеф, здесь что-то не так.. 2 MByte тестовых данных\r\nожидалось, но только 3 найдено!\r\n"
       "Вероятно, файловая система повреждена или другой\r\n"
       "процесс удалил некоторые тестовые файлы.\r\n"},
      // Cut to half while the verify reads it: the next file must not be
      // checked at shifted offsets, which would accuse a genuine medium.
      {"file 1 cut while the verify reads it, file 2 behind it", 0, 4 * G, 1025, true,
       [](SimStick& s) {
         // File 1 is cut to 512 MByte when the verify reads its unit 100. The verify still counts
         // the 512 units that remain, then stops with the length text.
         s.volume.SetHook([&s](Op op, uint64_t unit, const std::string& path) {
           if (op == Op::kRead && path == s.FileName(1) && unit == 100 &&
               s.job.Snapshot().m_verifyStarted) {
             s.volume.CutFile(s.FileName(1), 512 * MBYTE);
           }
         });
       },
       "Prüfen nicht möglich, weil Testdatei(en) falsche Länge(n) hat/haben.\r\n", 512},
      {"the medium is gone before the verify", 0, 4 * G, 2, false,
       [](SimStick& s) {
         s.volume.PutFile(s.FileName(1), PatternData(0, 2));
         // The files are whole; only the failing volume query ends the run.
         s.volume.SetVolumeQueryFails(true);
       },
       "Das Ziel '/stick' liegt nicht mehr auf dem Datenträger, auf dem der Test begann "
       "(wurde der Datenträger entfernt?).\r\n"},
      {"the medium is gone before file 2 is written", 1, 4 * G, 1030, true,
       [](SimStick& s) {
         s.volume.SetHook([&s](Op op, uint64_t, const std::string& path) {
           // File 1 takes 1024 MByte of the 1030, so file 2 is needed; the first write of file 1
           // already makes volume queries fail.
           if (op == Op::kWrite && path == s.FileName(1)) s.volume.SetVolumeQueryFails(true);
         });
       },
       "Цель '/stick' больше не находится на диске, на котором начался тест "
       "(диск был извлечён?).\r\n"},
      // Pulled between the volume check and the open of the next file: the
      // open's answer (missing, or a device error) must not be taken for
      // the end of the set or a file's fault.
      {"pulled before the open of file 1, which goes missing", 1, 4 * G, 2, false,
       [](SimStick& s) {
         s.volume.PutFile(s.FileName(1), PatternData(0, 2));
         // File 1 holds two valid units, and after the pull its open answers ENOENT. The expected
         // text says the target is gone, not that the set is empty.
         PullBeforeOpen(s, 1, SystemError{ErrorCondition::kFileNotFound, ENOENT});
       },
       "Цель '/stick' больше не находится на диске, на котором начался тест "
       "(диск был извлечён?).\r\n"},
      {"pulled before the open of file 1, which answers an I/O error", 0, 4 * G, 2, false,
       [](SimStick& s) {
         s.volume.PutFile(s.FileName(1), PatternData(0, 2));
         // This is the same pull with EIO from the open, which is not reported as a fault of file
         // 1.
         PullBeforeOpen(s, 1, kIoError);
       },
       "Das Ziel '/stick' liegt nicht mehr auf dem Datenträger, auf dem der Test begann "
       "(wurde der Datenträger entfernt?).\r\n"},
      {"pulled before the verify opens file 2", 0, 4 * G, 1025, true,
       [](SimStick& s) { PullBeforeOpen(s, 2, SystemError{ErrorCondition::kFileNotFound, ENOENT}); },
       "Das Ziel '/stick' liegt nicht mehr auf dem Datenträger, auf dem der Test begann "
       "(wurde der Datenträger entfernt?).\r\n",
       1024},
  };
  // Each case gets a fresh stick and language scope, so hooks and injected failures never carry
  // over.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    LanguageScope language(c.language);
    SimStick stick(c.volumeBytes);
    stick.job.PrepareRun({.amountMB = c.amountMB, .write = c.write, .verify = true});
    c.setup(stick);
    // Every failure ends the worker with 1 and posts exactly one end.
    EXPECT_EQ(WorkerThreadProc(&stick.job, &stick.done), 1);
    EXPECT_EQ(stick.done.Count(), 1);
    EXPECT_EQ(stick.job.ErrorText(), c.message);
    const TestProgress p = stick.job.Snapshot();
    // A failed run leaves neither phase flagged as running.
    EXPECT_FALSE(p.m_writeRunning);
    EXPECT_FALSE(p.m_verifyRunning);
    // Each MByte is 2048 sectors of 512 bytes, so verifiedMB 2 means 4096 sectors ok and no unit
    // after the failure was counted.
    if (c.verifiedMB) {
      EXPECT_EQ(p.m_verifiedMB, *c.verifiedMB);
      EXPECT_EQ(p.m_sectorsOk, *c.verifiedMB * 2048);
    }
    if (c.write && !p.m_verifyStarted) {
      // No verify after a failed write: the only open is the early samples'
      // of file 1 once it was closed (a verify would open file 2 as well).
      EXPECT_LE(stick.volume.CallCount(Op::kOpen), 1u);
    }
  }
}

// Pulled once the last file was read whole: every sector expected was
// checked, so the verdict is the verify's and not a failure.
TEST(RunFailure, APullAfterTheWholeSetWasReadLeavesTheVerdict) {
  // File 1 with two units is the whole set for an amount of 2.
  SimStick stick(4 * GBYTE);
  stick.volume.PutFile(stick.FileName(1), PatternData(0, 2));
  stick.job.PrepareRun({.amountMB = 2, .write = false, .verify = true});
  // The pull is armed on file 2, which does not exist, so it comes only after file 1 was read
  // whole.
  PullBeforeOpen(stick, 2, SystemError{ErrorCondition::kFileNotFound, ENOENT});
  // The run returns 0 with no error text, and all 2 MByte are verified.
  EXPECT_EQ(WorkerThreadProc(&stick.job, &stick.done), 0);
  EXPECT_FALSE(stick.job.ErrorText().has_value());
  EXPECT_EQ(stick.job.Snapshot().m_verifiedMB, 2u);
}

}  // namespace
}  // namespace zandrel::testing
