/*
 * Starts a dbus-daemon child and reads the address it prints over a pipe. The constructor then
 * points DBUS_SYSTEM_BUS_ADDRESS at that address and keeps any earlier value. The destructor
 * restores or removes that variable, then ends and reaps the daemon. When the spawn, the read or
 * the address fails, the environment stays as it was.
 */
#include "private_bus.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace zandrel::testing {

namespace {

constexpr const char* kVariable = "DBUS_SYSTEM_BUS_ADDRESS";

}  // namespace

PrivateBus::PrivateBus() {
  int out[2];
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe, which is where --print-address=1 writes.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                  const_cast<char*>("--nofork"), const_cast<char*>("--nopidfile"),
                  const_cast<char*>("--print-address=1"), nullptr};
  const int spawned = posix_spawnp(&m_daemon, "dbus-daemon", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, fgets sees end of file if the daemon exits without
  // printing.
  close(out[1]);
  if (spawned != 0) {
    m_daemon = -1;
    close(out[0]);
    return;
  }
  // The daemon prints its address once it listens.
  FILE* printed = fdopen(out[0], "r");
  char line[1024];
  if (printed != nullptr && std::fgets(line, sizeof line, printed) != nullptr) {
    m_address = line;
    while (!m_address.empty() && (m_address.back() == '\n' || m_address.back() == '\r')) m_address.pop_back();
  }
  if (printed != nullptr) std::fclose(printed);
  if (m_address.empty()) return;
  if (const char* saved = std::getenv(kVariable)) m_savedAddress = saved;
  setenv(kVariable, m_address.c_str(), 1);
}

PrivateBus::~PrivateBus() {
  if (!m_address.empty()) {
    if (m_savedAddress) {
      setenv(kVariable, m_savedAddress->c_str(), 1);
    } else {
      unsetenv(kVariable);
    }
  }
  // m_daemon stays -1 when the spawn failed; a daemon that printed no address is still ended here.
  if (m_daemon > 0) {
    kill(m_daemon, SIGTERM);
    int status = 0;
    waitpid(m_daemon, &status, 0);
  }
}

}  // namespace zandrel::testing
