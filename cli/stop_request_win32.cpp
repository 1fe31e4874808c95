#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>

#include "cli/stop_request.h"

namespace zandrel::cli {

namespace {

std::atomic<bool> g_stopRequested{false};

// Set once the run is over and its files are closed. Made once and never
// closed: a handler thread may still wait on it when the run ends.
HANDLE RunEnded() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// The system ends the process 5 s after the console window was closed, or as
// soon as the handler returns.
constexpr DWORD kCloseWaitMs = 4500;

// Runs on a thread of its own that the system starts for the event. Ctrl-C
// and Ctrl-Break only ask for the stop, as SIGINT does elsewhere. Closing the
// window asks for it too and holds the process until the worker has flushed
// and closed its files, as far as the system waits. Logging off and shutting
// down keep the system's handling.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    g_stopRequested.store(true, std::memory_order_relaxed);
    return TRUE;
  }
  if (event == CTRL_CLOSE_EVENT) {
    g_stopRequested.store(true, std::memory_order_relaxed);
    if (RunEnded() != nullptr) WaitForSingleObject(RunEnded(), kCloseWaitMs);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

StopRequest::StopRequest() {
  g_stopRequested.store(false);
  if (RunEnded() != nullptr) ResetEvent(RunEnded());
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// The run's controller, declared after this, has joined the worker by now.
StopRequest::~StopRequest() {
  if (RunEnded() != nullptr) SetEvent(RunEnded());
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

bool StopRequest::Requested() const { return g_stopRequested.load(std::memory_order_relaxed); }

// Console events reach the handler's own thread, never the worker's.
StopRequest::BlockedInScope::BlockedInScope() = default;
StopRequest::BlockedInScope::~BlockedInScope() = default;

}  // namespace zandrel::cli
