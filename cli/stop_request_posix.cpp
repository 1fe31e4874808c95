/*
 * Turns SIGINT, SIGTERM and SIGHUP into a stop flag. The constructor clears the flag and installs
 * one handler for all three signals, keeping the previous actions so the destructor can restore
 * them. BlockedInScope adds the same three signals to the calling thread's mask and puts the old
 * mask back when it ends.
 */
#include "cli/stop_request.h"

#include <pthread.h>

#include <atomic>

namespace zandrel::cli {

namespace {

std::atomic<bool> g_stopSignalled{false};
// The handler may run at any moment; a flag that needed a lock could deadlock there.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnStopSignal(int) { g_stopSignalled.store(true, std::memory_order_relaxed); }

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

StopRequest::StopRequest() {
  g_stopSignalled.store(false);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART restarts system calls that the signal interrupted instead of failing them with
  // EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &m_previousInt);
  sigaction(SIGTERM, &action, &m_previousTerm);
  sigaction(SIGHUP, &action, &m_previousHup);
}

StopRequest::~StopRequest() {
  sigaction(SIGINT, &m_previousInt, nullptr);
  sigaction(SIGTERM, &m_previousTerm, nullptr);
  sigaction(SIGHUP, &m_previousHup, nullptr);
}

bool StopRequest::Requested() const { return g_stopSignalled.load(std::memory_order_relaxed); }

StopRequest::BlockedInScope::BlockedInScope() {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

StopRequest::BlockedInScope::~BlockedInScope() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

}  // namespace zandrel::cli
