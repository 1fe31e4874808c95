// Texts of the command line that the dialogs do not have, as pairs by
// g_language like every other text of the system.
#pragma once

#include <string>

namespace zandrel::cli {

// Names of the two phases on the progress lines (the progress dialog's
// group boxes).
const char* WritePhaseLabel();   // "Schreiben"
const char* VerifyPhaseLabel();  // "Prüfen"

// Told once per run when the target's file system refused direct I/O and
// the transfers go through the page cache, dropped after every use.
const char* WithoutDirectIoNote();

// Told once per run, in place of the note above, when the verify may have
// read the system's cache instead of the medium.
std::string CacheNotRuledOutCliNote();

}  // namespace zandrel::cli
