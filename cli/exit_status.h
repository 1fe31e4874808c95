// The exit statuses of zandrel-cli; scripts rely on these numbers.
#pragma once

namespace zandrel::cli {

constexpr int kExitOk = 0;           // no wrong sector, no failure
constexpr int kExitDefective = 1;    // wrong sectors found (with or without a failure)
constexpr int kExitFailed = 2;       // the run failed, no wrong sector
constexpr int kExitRefused = 3;      // bad arguments, a start check, an unreadable target
constexpr int kExitOutputLost = 4;   // stdout could not be written: the report is lost
constexpr int kExitUnconfirmed = 5;  // nothing wrong read, but the reads may have come from a cache
constexpr int kExitStopped = 130;    // stopped by SIGINT, SIGTERM or SIGHUP

}  // namespace zandrel::cli
