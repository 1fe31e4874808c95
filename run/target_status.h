// What the main dialog's status shows for the chosen target folder: the free
// space caption, the status line, and which kind of test may start. Shared by
// the desktop program and the command line, so both judge a folder alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/test_job.h"

namespace zandrel {

enum class TargetOutcome {
  kNoTarget,         // no folder chosen yet
  kUnreadable,       // the volume of the folder cannot be queried
  kNoTestData,       // readable, no test files: a write may start
  kNotWritable,      // readable, no test files, but no permission to create
                     // files: nothing may start
  kTestDataPresent,  // readable, a consistent set: a verify may start
  kDeleteFiles,      // readable, damaged or foreign test files: nothing may start
  kHeldByAnotherRun, // readable, another run holds the folder or a test file
                     // in it: nothing may start, and nothing must be deleted
};

struct TargetStatus {
  TargetOutcome outcome = TargetOutcome::kNoTarget;
  // Free MByte for the caller; MBYTES_UNKNOWN unless the folder is readable.
  uint64_t freeMB = MBYTES_UNKNOWN;
  // GetTestDataMB of a readable folder that no run holds (MBYTES_BADFILES
  // included), else 0.
  uint64_t testDataMB = 0;
  // Caption of the all-free-space choice: the plain caption, or the
  // free-space format once the free space is known.
  std::string freeSpaceCaption;
  // The status line; empty when no target is chosen.
  std::string statusLine;
  // Canaries that killed runs left in a readable folder (Canary::Leftovers),
  // and the line that names them; empty when there are none.
  std::vector<std::string> leftovers;
  std::string leftoverLine;

  bool CanWrite() const { return outcome == TargetOutcome::kNoTestData; }
  bool CanVerify() const { return outcome == TargetOutcome::kTestDataPresent; }
};

// Queries the job's target folder afresh (free space, test-file set, any
// *.zdl name) and returns the outcome with its texts in the current
// language. Keeps no state; runs only while no test runs, since it holds
// the job's target folder open.
TargetStatus QueryTargetStatus(CTestJob& job);

// The status of a folder that cannot be used: the plain caption and the
// access-error line.
TargetStatus UnreadableTargetStatus();

// ---- The status texts, by g_language ----

const char* NoneChosenText();         // "(keines gewählt)"
const char* PlainFreeSpaceCaption();  // "gesamter freier Platz"
std::string FreeSpaceCaption(uint64_t freeMB);
const char* AccessErrorText();        // "Fehler beim Zugriff auf das Ziel."
const char* NoTestDataText();         // "Keine Testdaten vorhanden."
std::string TestDataPresentText(uint64_t testDataMB);
const char* DeleteFilesText();        // "Dateien *.zdl bitte löschen."
const char* HeldByAnotherRunText();
const char* NotWritableText();       // "Keine Schreibrechte für diesen Ordner."
const char* FolderBusyStatusText();   // "In diesem Ordner läuft gerade ein Test."
std::string LeftoverCanaryText(const std::vector<std::string>& names);

}  // namespace zandrel
