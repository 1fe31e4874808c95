#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>

#include "cli/stop_request.h"

namespace zandrel::cli {

namespace {

std::atomic<bool> g_stopRequested{false};

// Runs on a thread of its own that the system starts for the event. Ctrl-C
// and Ctrl-Break only ask for the stop, as SIGINT does elsewhere; closing the
// window and logging off keep the system's handling.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_stopRequested.store(true, std::memory_order_relaxed);
  return TRUE;
}

}  // namespace

StopRequest::StopRequest() {
  g_stopRequested.store(false);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopRequest::~StopRequest() { SetConsoleCtrlHandler(OnConsoleControl, FALSE); }

bool StopRequest::Requested() const { return g_stopRequested.load(std::memory_order_relaxed); }

// Console events reach the handler's own thread, never the worker's.
StopRequest::BlockedInScope::BlockedInScope() = default;
StopRequest::BlockedInScope::~BlockedInScope() = default;

}  // namespace zandrel::cli
