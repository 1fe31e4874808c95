// The checks made before a test starts, as the two start buttons of the main
// dialog make them: what refuses the start (with the text of the refusal),
// the amount to hand to SetTestAmount, and the capacity warning. The caller
// shows the texts; nothing here changes the job.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/test_job.h"

namespace zandrel {

struct StartRequest {
  // True: write and verify. False: verify the test data already there.
  bool write = true;
  // Write only: test all free space, or `typedMB` MByte.
  bool allFreeSpace = true;
  uint64_t typedMB = 0;
  // Verify endlessly until stopped or a wrong sector turns up.
  bool endless = false;
  // Write only: end the write at the first damaged sample.
  bool stopAtFirstSign = false;
};

struct StartDecision {
  // Set when the test must not start: the text of the refusal.
  std::optional<std::string> refusal;
  // The refusal concerns the test files in the folder; the caller refreshes
  // what it shows of the folder's status.
  bool refreshStatus = false;
  // With the not-enough-space refusal: the free MByte queried once more,
  // which the caller shows, and for a typed amount offers instead.
  std::optional<uint64_t> freeMB;
  // The run to start, for RunController::Start: the mode of the request and
  // the amount, 0 for all free space, the typed amount, or for a verify the
  // amount of test data found.
  RunParameters run;
  // Write only: the folder lies on the volume that holds the running system
  // (Folder::OnSystemVolume). The desktop programs ask SystemVolumeQuestion
  // before anything else is shown, the command line refuses without
  // --system-disk.
  bool systemVolume = false;
  // Shown before the start when the tested amount differs from the capacity.
  std::optional<std::string> capacityWarning;
  // What the checks saw of the target; the run keeps to it (PrepareRun).
  TargetFacts seen;
  // The hold the checks took on the folder; the run keeps it to its end.
  // Null on a refusal: the hold ends with the refused checks.
  std::shared_ptr<RunHold> folderHold;

  bool Refused() const { return refusal.has_value(); }
};

// Checks the job's target folder for `request`, in this order:
//  1. the folder is not usable for the request (IsUsableFolder), or the
//     volume cannot be queried (its free space or its identity): refused
//     with the access-error text; a folder that may be read but not
//     written refuses a write with it and the not-writable text;
//  1a. another run holds the folder (Folder::HoldForRun): refused with the
//     folder-busy text, before any test file is opened; otherwise the
//     checks take the hold for the run to come;
//  2. a test file is held by another run: refused with its text;
//  2a. write while test data or any *.zdl name exists (damaged or foreign
//     files included): refused with the existing-files text;
//  3. test files of wrong length: refused with the wrong-lengths text;
//  4. verify without any test data: refused with the folder's status line
//     (the no-test-data text, or the delete-files text when *.zdl names
//     exist but no usable set), instead of a run over all free space;
//  5. verify: the amount is the test data found; no further checks;
//  6. a typed amount of 0, or above the free space (equal is accepted), or
//     all free space when less than 1 MByte is free: refused with the
//     amount-zero or not-enough-space text;
//  7. capacity warning when the capacity is known and differs from the
//     amount (with all free space: the free space now);
//  8. write: whether the folder is on the system volume.
// Holds the job's target folder open, so runs only while no test runs.
StartDecision CheckStart(CTestJob& job, const StartRequest& request);

// ---- The refusal and warning texts, by g_language ----

const char* ExistingFilesRefusal();  // "Schreiben nicht möglich, weil Dateien existieren."
const char* WrongLengthsRefusal();
const char* AmountZeroRefusal();     // "Datenmenge darf nicht 0 sein!"
const char* NotEnoughSpaceRefusal();
const char* FolderBusyRefusal();     // "In diesem Ordner läuft bereits ein Test. …"
std::string CapacityWarningText(uint64_t amountMB, uint64_t capacityMB);
// The yes/no question of the desktop programs before a write on the system
// volume, and the command line's refusal of it.
const char* SystemVolumeQuestion();
const char* SystemVolumeRefusal();

}  // namespace zandrel
