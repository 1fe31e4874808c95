// Everything that keeps a test from starting ends with exit status 3 and its
// text on stderr, and leaves the folder as it was; `status` shows the main
// dialog's status line for a folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "cli/exit_status.h"
#include "cli_process.h"
#include "engine/kernels/pattern_kernels.h"
#include "engine/units.h"

namespace zandrel::cli::test {
namespace {

namespace fs = std::filesystem;
using Prepare = std::function<void(const fs::path& target)>;

// These functions shape the fresh target before a case runs; Nothing leaves it an empty folder.
void Nothing(const fs::path&) {}
// A single test file of MBYTE bytes, which status reports as one MByte of test data.
void OneMByteOfTestData(const fs::path& target) { WriteZeros(target / "1.zdl", MBYTE); }
// Only 2.zdl is present, with no 1.zdl before it: status asks to delete the files, and a write is
// refused because files exist.
void OnlyFileTwo(const fs::path& target) { WriteZeros(target / "2.zdl", MBYTE); }
// One byte more than MBYTE, so a verify is refused for wrong lengths and status asks to delete the
// files.
void WrongLength(const fs::path& target) { WriteZeros(target / "1.zdl", MBYTE + 1); }
// Two files of MBYTE bytes each; the case that uses them expects a verify to be refused with the
// wrong-lengths text.
void ShortFileBeforeAnother(const fs::path& target) {
  WriteZeros(target / "1.zdl", MBYTE);
  WriteZeros(target / "2.zdl", MBYTE);
}
void PlainFileAsTarget(const fs::path& target) {
  // The target path itself becomes a 10-byte file, so the folder check refuses with the
  // access-error text.
  fs::remove(target);
  WriteZeros(target, 10);
}
// With the target gone, the listing before is empty and the comparison after the run is skipped.
void MissingTarget(const fs::path& target) { fs::remove(target); }
// A file of the user's own that --speed-csv must leave as it is.
void UsersTable(const fs::path& target) { WriteZeros(target / "speed.csv", 7); }

// Test file 1 open and locked, as a running test holds it, until the end of
// the test program.
void HeldByARunningTest(const fs::path& target) {
  WriteZeros(target / "1.zdl", MBYTE);
  const int fd = ::open((target / "1.zdl").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_NE(fd, -1);
  // LOCK_NB makes the attempt fail at once instead of waiting. The descriptor is never closed, so
  // the lock holds while the child runs. An ASSERT here leaves only this helper.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
}

// Each case gets a fresh folder, a listing before the run, the child's run, and then four checks:
// the refusal status, an empty stdout, the whole of stderr, and an unchanged listing.
TEST(CliRefusal, EachCheckRefusesWithItsTextAndChangesNothing) {
  struct Case {
    const char* name;
    Prepare prepare;
    std::vector<std::string> args;  // "DIR" stands for the target folder
    std::string stderrPattern;      // the whole of stderr
  };
  // Any count of MByte matches, since the free space of the temporary folder varies.
  const std::string free = "[0-9]+ MByte";
  const Case cases[] = {
      {"write over test data", OneMByteOfTestData, {"write", "DIR", "--mb", "1"},
       "Schreiben nicht möglich, weil Dateien existieren\\.\n"},
      {"write over a test file beyond a gap", OnlyFileTwo, {"write", "DIR"},
       "Schreiben nicht möglich, weil Dateien existieren\\.\n"},
      {"write over damaged test files", WrongLength, {"write", "DIR"},
       "Schreiben nicht möglich, weil Dateien existieren\\.\n"},
      {"verify files of wrong length", WrongLength, {"verify", "DIR"},
       "Prüfen nicht möglich, weil Testdatei\\(en\\) falsche Länge\\(n\\) hat/haben\\.\n"},
      {"verify a short file followed by another", ShortFileBeforeAnother, {"verify", "DIR"},
       "Prüfen nicht möglich, weil Testdatei\\(en\\) falsche Länge\\(n\\) hat/haben\\.\n"},
      {"verify without test data", Nothing, {"verify", "DIR"}, "Keine Testdaten vorhanden\\.\n"},
      {"verify files a running test holds", HeldByARunningTest, {"verify", "DIR"},
       "Die Testdateien werden gerade von einem anderen laufenden Test benutzt\\.\n"},
      {"verify a test file beyond a gap", OnlyFileTwo, {"verify", "DIR"},
       "Dateien \\*\\.zdl bitte löschen\\.\n"},
      {"amount zero", Nothing, {"write", "DIR", "--mb", "0"}, "Datenmenge darf nicht 0 sein!\n"},
      {"amount above the free space", Nothing, {"write", "DIR", "--mb", "1099511627776"},
       "Nicht genügend Speicherplatz für die angeforderte Datenmenge!\n"
       "gesamter freier Platz \\(" + free + "\\)\n"},
      {"missing folder", MissingTarget, {"write", "DIR", "--mb", "1"},
       "Fehler beim Zugriff auf das Ziel\\.\n"},
      {"a file, not a folder", PlainFileAsTarget, {"verify", "DIR"},
       "Fehler beim Zugriff auf das Ziel\\.\n"},
      {"second language", Nothing, {"--lang", "ru", "write", "DIR", "--mb", "0"},
       "Объём данных не должен равняться нулю! Алло, гений!\n"},
      {"second language, no space", Nothing, {"write", "DIR", "--mb", "1099511627776", "--lang", "ru"},
       "Недостаточно свободного пространства!\nВесь доступный объём \\(" + free + "\\)\n"},
      {"English", Nothing, {"--lang", "en", "write", "DIR", "--mb", "0"},
       "The amount of data must not be 0!\n"},
      {"English, no space", Nothing, {"write", "DIR", "--mb", "1099511627776", "--lang", "en"},
       "Not enough free space for the requested amount of data!\nall free space \\(" + free + "\\)\n"},
      {"English, existing files", OneMByteOfTestData, {"--lang", "en", "write", "DIR"},
       "Cannot write because files exist\\.\n"},
      {"probe a missing device", Nothing, {"probe", "DIR/none"},
       "Das Gerät '.*/none' ist nicht zugänglich: .+\n"},
      {"probe a missing device, English", Nothing, {"--lang", "en", "probe", "DIR/none"},
       "The device '.*/none' cannot be accessed: .+\n"},
      {"probe a folder, English", Nothing, {"--lang", "en", "probe", "DIR"},
       "'.*' is not a block device\\.\n"},
      {"probe a folder, second language", Nothing, {"--lang", "ru", "probe", "DIR"},
       "'.*' не является блочным устройством\\.\n"},
      {"unknown language", Nothing, {"--lang", "fr", "status", "DIR"}, "[\\s\\S]+"},
      {"negative amount", Nothing, {"write", "DIR", "--mb", "-5"},
       "--mb erwartet eine Datenmenge in MByte aus den Ziffern 0 bis 9, nicht '-5'\\.\n"},
      {"amount not a number", Nothing, {"write", "DIR", "--mb", "viel"},
       "--mb erwartet eine Datenmenge in MByte aus den Ziffern 0 bis 9, nicht 'viel'\\.\n"},
      {"empty amount (an unset variable)", Nothing, {"write", "DIR", "--mb", ""},
       "--mb erwartet eine Datenmenge in MByte aus den Ziffern 0 bis 9, nicht ''\\.\n"},
      {"amount in octal", Nothing, {"write", "DIR", "--mb", "0x10"},
       "--mb erwartet eine Datenmenge in MByte aus den Ziffern 0 bis 9, nicht '0x10'\\.\n"},
      {"amount beyond 64 bits, negated", Nothing, {"write", "DIR", "--mb", "-18446744073709551615"},
       "--mb erwartet eine Datenmenge in MByte aus den Ziffern 0 bis 9, nicht '-18446744073709551615'\\.\n"},
      {"amount beyond 64 bits", Nothing, {"write", "DIR", "--mb", "18446744073709551616"},
       "--mb erwartet eine Datenmenge in MByte aus den Ziffern 0 bis 9, nicht '18446744073709551616'\\.\n"},
      {"amount with a blank", Nothing, {"write", "DIR", "--mb", " 5"},
       "--mb erwartet eine Datenmenge in MByte aus den Ziffern 0 bis 9, nicht ' 5'\\.\n"},
      {"bad amount, English", Nothing, {"--lang", "en", "write", "DIR", "--mb", "1e3"},
       "--mb expects an amount of data in MByte made of the digits 0 to 9, not '1e3'\\.\n"},
      {"bad amount, second language", Nothing, {"--lang", "ru", "write", "DIR", "--mb", "1e3"},
       "--mb ожидает объём данных в МБайт из цифр от 0 до 9, а не '1e3'\\.\n"},
      {"no folder", Nothing, {"write"}, "[\\s\\S]+"},
      {"no command", Nothing, {"--json"}, "[\\s\\S]+"},
      {"amount with verify", OneMByteOfTestData, {"verify", "DIR", "--mb", "1"}, "[\\s\\S]+"},
      {"speed table over a file of the user", UsersTable,
       {"write", "--system-disk", "DIR", "--mb", "1", "--speed-csv", "DIR/speed.csv"},
       "Die Datei '.*/speed\\.csv' existiert bereits und bleibt unverändert; bitte für "
       "--speed-csv einen neuen Namen angeben\\.\n"},
      {"speed table over a file of the user, second language", UsersTable,
       {"--lang", "ru", "write", "--system-disk", "DIR", "--mb", "1", "--speed-csv", "DIR/speed.csv"},
       "Файл '.*/speed\\.csv' уже существует и не будет изменён; укажите для --speed-csv "
       "новое имя\\.\n"},
      {"speed table in a missing folder", Nothing,
       {"write", "--system-disk", "DIR", "--mb", "1", "--speed-csv", "DIR/none/speed.csv"},
       "Fehler beim Anlegen der Datei '.*/none/speed\\.csv': .+\n"},
      {"stop at the first sign with verify", OneMByteOfTestData,
       {"verify", "DIR", "--stop-at-first-sign"}, "[\\s\\S]+"},
  };
  // The cases are independent: each builds its own TempFolder, which is removed at the end of its
  // iteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.prepare(folder.target());
    // A target that is no folder has no listing to keep.
    const auto before = fs::is_directory(folder.target()) ? ListFolder(folder.target())
                                                         : std::vector<std::string>{};
    std::vector<std::string> args = c.args;
    for (auto& arg : args) {
      // This is a prefix test, so "DIR/none" becomes the target path followed by "/none", and
      // "DIR/speed.csv" names a file inside the target.
      if (arg.rfind("DIR", 0) == 0) arg = folder.target().string() + arg.substr(3);
    }
    const CliResult result = RunCli(args, folder.output());
    // Bad arguments such as an unreadable --mb value must end with the same refusal status as the
    // start checks.
    EXPECT_EQ(result.status, kExitRefused);
    // A refusal writes nothing to stdout, so a script reading it gets nothing to misread.
    EXPECT_EQ(result.out, "");
    // regex_match must match all of stderr, so an extra line, or a missing final newline, fails
    // the case.
    EXPECT_TRUE(std::regex_match(result.err, std::regex(c.stderrPattern))) << result.err;
    // When the target is no folder, only the status and the output are checked.
    if (fs::is_directory(folder.target())) {
      EXPECT_EQ(ListFolder(folder.target()), before);
    }
  }
}

// A stat that fails on either path gives false, and the caller then skips its test.
bool SameDevice(const fs::path& a, const char* b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The temporary folders lie on the disk of "/" here, as on most machines: a
// write there needs --system-disk, and says why without it.
TEST(CliRefusal, WriteOnTheSystemDiskNeedsTheOption) {
  // Unlike the cases above, the expected status varies, because the last case passes --system-disk
  // and must run.
  struct Case {
    std::vector<std::string> args;  // "DIR" stands for the target folder
    int status;
    std::string stderrPattern;
  };
  // The same empty folder and a 1 MByte amount are refused without --system-disk and allowed with
  // it, so the option alone decides.
  const Case cases[] = {
      {{"write", "DIR", "--mb", "1"}, kExitRefused,
       "Der Zielordner liegt auf dem Systemlaufwerk\\. Wenn der Test es füllt, bleibt dem System kein "
       "Platz zum Schreiben, und es kann stehen bleiben\\. Um trotzdem dorthin zu schreiben, "
       "--system-disk angeben\\.\n"},
      {{"--lang", "ru", "write", "DIR"}, kExitRefused,
       "Целевая папка находится на системном диске\\.[^\n]+ укажите --system-disk\\.\n"},
      {{"--lang", "en", "write", "DIR", "--json"}, kExitRefused,
       "The target folder is on the system disk\\.[^\n]+ give --system-disk\\.\n"},
      // Checked after the other start checks: they say what else is wrong.
      {{"write", "DIR", "--mb", "0"}, kExitRefused, "Datenmenge darf nicht 0 sein!\n"},
      {{"write", "DIR", "--mb", "1", "--system-disk"}, kExitOk, "[\\s\\S]*"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // GTEST_SKIP here skips the remaining cases of this test as well.
    if (!SameDevice(folder.target(), "/")) GTEST_SKIP() << "the temporary folder is not on the disk of /";
    std::string call;
    // The trace shows the call with "DIR" still in it, before the path is put in.
    for (const auto& arg : c.args) call += arg + " ";
    SCOPED_TRACE(call);
    std::vector<std::string> args = c.args;
    for (auto& arg : args) {
      // Unlike the refusal test above, only an exact "DIR" is replaced here.
      if (arg == "DIR") arg = folder.target().string();
    }
    const CliResult result = RunCli(args, folder.output());
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(std::regex_match(result.err, std::regex(c.stderrPattern))) << result.err;
    // Only a refusal has to leave stdout and the folder empty; the run that went ahead is checked
    // by its status alone.
    if (c.status == kExitRefused) {
      EXPECT_EQ(result.out, "");
      // The target starts empty in every case, so the listing after the run must be empty too.
      EXPECT_EQ(ListFolder(folder.target()), std::vector<std::string>{});
    }
  }
}

// status prints the free-space caption and then the status line on stdout; a missing folder ends
// with the refusal status, the plain caption and the access-error line.
TEST(CliStatus, ShowsTheFreeSpaceAndTheStatusLine) {
  struct Case {
    const char* name;
    Prepare prepare;
    std::vector<std::string> options;
    std::string stdoutPattern;
    int status;
  };
  // The caption with a number, as FreeSpaceCaption gives once the free space is known.
  const std::string freeLine = "gesamter freier Platz \\([0-9]+ MByte\\)\n";
  const Case cases[] = {
      {"empty folder", Nothing, {}, freeLine + "Keine Testdaten vorhanden\\.\n", kExitOk},
      {"test data", OneMByteOfTestData, {}, freeLine + "1 MByte Testdaten vorhanden\\.\n", kExitOk},
      {"a file beyond a gap", OnlyFileTwo, {}, freeLine + "Dateien \\*\\.zdl bitte löschen\\.\n",
       kExitOk},
      {"wrong length", WrongLength, {}, freeLine + "Dateien \\*\\.zdl bitte löschen\\.\n", kExitOk},
      {"missing folder", MissingTarget, {},
       "gesamter freier Platz\nFehler beim Zugriff auf das Ziel\\.\n", kExitRefused},
      {"second language", Nothing, {"--lang", "ru"},
       "Весь доступный объём \\([0-9]+ MByte\\)\nНет записанных данных для тестирования\\.\n",
       kExitOk},
      {"second language, damaged", WrongLength, {"--lang", "ru"},
       "Весь доступный объём \\([0-9]+ MByte\\)\nПожалуйста, удалите файлы \\*\\.zdl\\.\n", kExitOk},
      {"files held by a running test", HeldByARunningTest, {},
       freeLine + "Die Testdateien werden gerade von einem anderen laufenden Test benutzt\\.\n", kExitOk},
      {"second language, held", HeldByARunningTest, {"--lang", "ru"},
       "Весь доступный объём \\([0-9]+ MByte\\)\nТестовые файлы сейчас используются другим запущенным тестом\\.\n",
       kExitOk},
      {"second language, missing", MissingTarget, {"--lang", "ru"},
       "Весь доступный объём\nОшибка доступа\n", kExitRefused},
      {"English", OneMByteOfTestData, {"--lang", "en"},
       "all free space \\([0-9]+ MByte\\)\n1 MByte of test data present\\.\n", kExitOk},
      {"English, held", HeldByARunningTest, {"--lang", "en"},
       "all free space \\([0-9]+ MByte\\)\nThe test files are in use by another running test right now\\.\n",
       kExitOk},
      {"English, missing", MissingTarget, {"--lang", "en"},
       "all free space\nError accessing the target\\.\n", kExitRefused},
  };
  // Each case needs its own folder, because the prepare functions change the target.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.prepare(folder.target());
    std::vector<std::string> args = c.options;
    // The options go before the command and the target after it.
    args.insert(args.end(), {"status", folder.target().string()});
    const CliResult result = RunCli(args, folder.output());
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(std::regex_match(result.out, std::regex(c.stdoutPattern))) << result.out;
  }
}

// The first line is what scripts read; the rest is what a bug report needs,
// the kernels as the engine chose them for this CPU.
TEST(CliVersion, NamesTheProgramItsVersionAndTheBuild) {
  TempFolder folder;
  const CliResult result = RunCli({"--version"}, folder.output());
  EXPECT_EQ(result.status, kExitOk);
  // The expected kernel name comes from the same engine code, run in this test process on this
  // CPU.
  const std::string kernels = kernels::ActiveKernels().name;
  // regex_match checks all four lines and nothing after them.
  EXPECT_TRUE(std::regex_match(result.out,
                               std::regex("zandrel-cli 1\\.4\n"
                                          "build: [^\n]+ \\([^\n]+\\)\n"
                                          "compiler: (GCC|Clang) [0-9][^\n]*\n"
                                          "pattern kernels on this CPU: " + kernels + "\n")))
      << result.out;
}

}  // namespace
}  // namespace zandrel::cli::test
