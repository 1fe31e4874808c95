// SIGINT, SIGTERM and SIGHUP (a dropped terminal session) ask a running test
// to stop, as the progress dialog's Cancel does. The handler only raises a
// flag (async-signal-safe); the main loop polls it and sets the job's
// m_abort. On Windows, Ctrl-C and Ctrl-Break in the console do the same, and
// closing the console window stops the run and holds the process until the
// run has ended, for the few seconds the system allows
// (stop_request_win32.cpp).
#pragma once

#ifndef _WIN32
#include <csignal>
#endif

namespace zandrel::cli {

class StopRequest {
 public:
  // Installs the handler for the three signals, restarting interrupted
  // calls. Restores the previous handlers on destruction. One at a time.
  StopRequest();
  ~StopRequest();
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  // True once one of them arrived.
  bool Requested() const;

  // Blocks the three signals in the calling thread for the guard's life, so that
  // a thread started meanwhile inherits the mask and the signals reach only
  // the main thread.
  class BlockedInScope {
   public:
    BlockedInScope();
    ~BlockedInScope();
    BlockedInScope(const BlockedInScope&) = delete;
    BlockedInScope& operator=(const BlockedInScope&) = delete;

#ifndef _WIN32
   private:
    sigset_t m_previous;
#endif
  };

#ifndef _WIN32
 private:
  struct sigaction m_previousInt {};
  struct sigaction m_previousTerm {};
  struct sigaction m_previousHup {};
#endif
};

}  // namespace zandrel::cli
