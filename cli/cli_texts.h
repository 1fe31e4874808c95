// Texts of the command line that the dialogs do not have, as pairs by
// g_language like every other text of the system.
#pragma once

#include <cstdint>
#include <string>

namespace zandrel::cli {

// Names of the two phases on the progress lines (the progress dialog's
// group boxes).
const char* WritePhaseLabel();   // "Schreiben"
const char* VerifyPhaseLabel();  // "Prüfen"

// Told once per run when the target's file system refused direct I/O and
// the transfers go through the page cache, dropped after every use.
const char* WithoutDirectIoNote();

// --speed-csv FILE: the name is taken (never overwritten), or the file cannot
// be created (the system's text follows).
const char* SpeedCsvExistsText();  // one %s: the file
const char* SpeedCsvCreateText();  // %s the file, %s the system's text
const char* SpeedCsvWriteText();   // %s the file, %s the system's text
// --speed-csv FILE names a test file or the canary of the run's folder.
const char* SpeedCsvTakesRunNameText();  // one %s: the file

// Told once per run, in place of the note above, when the verify may have
// read the system's cache instead of the medium.
std::string CacheNotRuledOutCliNote();

// stdout could not be written; `reason` is the system's text.
std::string OutputLostText(const std::string& reason);

// The --mb value is not a plain decimal number; "%s" is the value as given.
const char* BadAmountText();

}  // namespace zandrel::cli
