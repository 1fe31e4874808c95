// A D-Bus daemon of a test's own, standing in for the system bus: while it
// lives, DBUS_SYSTEM_BUS_ADDRESS points at it, so that the program's calls of
// the system's services reach the stand-ins that the test puts on it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace zandrel::testing {

class PrivateBus {
 public:
  // Starts dbus-daemon with the session bus's rules (any name may be owned).
  // Started() is false when there is no dbus-daemon.
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool Started() const { return !m_address.empty(); }
  const std::string& Address() const { return m_address; }

 private:
  pid_t m_daemon = -1;
  std::string m_address;
  std::optional<std::string> m_savedAddress;
};

}  // namespace zandrel::testing
