// The program's calls of the system's services over the system bus, against
// stand-ins for those services on a private bus: the login manager's sleep
// inhibitor and the desktop's disk service.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "private_bus.h"
#include "run/run_controller.h"
#include "run/start_checks.h"

namespace zandrel::testing {
namespace {

// The services' side of the private bus: one connection with its own
// event loop, on which a test registers its stand-ins.
class ServiceSide {
 public:
  explicit ServiceSide(const PrivateBus& bus)
      : m_connection(sdbus::createSessionBusConnectionWithAddress(bus.Address())) {}
  ~ServiceSide() { m_connection->leaveEventLoop(); }
  sdbus::IConnection& Connection() { return *m_connection; }
  void Serve() { m_connection->enterEventLoopAsync(); }

 private:
  std::unique_ptr<sdbus::IConnection> m_connection;
};

// org.freedesktop.login1: records each Inhibit and hands out the write end
// of a pipe as the lock, keeping the read end, which sees the end of the
// file once every copy of the lock is closed.
class LoginManager {
 public:
  struct Call {
    std::string what, who, why, mode;
  };

  explicit LoginManager(ServiceSide& side) {
    side.Connection().requestName("org.freedesktop.login1");
    m_object = sdbus::createObject(side.Connection(), "/org/freedesktop/login1");
    m_object->registerMethod("Inhibit")
        .onInterface("org.freedesktop.login1.Manager")
        .implementedAs([this](const std::string& what, const std::string& who, const std::string& why,
                              const std::string& mode) {
          int ends[2];
          if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw sdbus::Error("org.test.Failed", "pipe");
          std::lock_guard<std::mutex> lock(m_mutex);
          m_calls.push_back({what, who, why, mode});
          m_readEnds.push_back(ends[0]);
          return sdbus::UnixFd(ends[1], sdbus::adopt_fd);
        });
    m_object->finishRegistration();
  }
  ~LoginManager() {
    for (const int fd : m_readEnds) close(fd);
  }

  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  // True while some copy of the n-th lock is still open.
  bool Held(size_t n) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (n >= m_readEnds.size()) return false;
    char byte = 0;
    return read(m_readEnds[n], &byte, 1) < 0 && errno == EAGAIN;
  }

 private:
  std::unique_ptr<sdbus::IObject> m_object;
  mutable std::mutex m_mutex;
  std::vector<Call> m_calls;
  std::vector<int> m_readEnds;
};

TEST(SleepInhibitor, IsHeldFromTheRunsStartToItsEnd) {
  PrivateBus bus;
  if (!bus.Started()) GTEST_SKIP() << "no dbus-daemon";
  ServiceSide side(bus);
  LoginManager logind(side);
  side.Serve();

  LanguageScope english(2);
  SimStick stick(64 * MBYTE);
  bool heldWhileWriting = false;
  stick.volume.SetHook([&](SimVolume::Op op, uint64_t index, const std::string&) {
    if (op == SimVolume::Op::kWrite && index == 0) heldWhileWriting = logind.Held(0);
  });
  const StartDecision decision = CheckStart(stick.job, StartRequest{true, false, 4});
  ASSERT_FALSE(decision.Refused());
  {
    RunController run(stick.job, stick.done);
    run.Start(decision);
    ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(60)));
    EXPECT_FALSE(run.Outcome().errorText.has_value()) << *run.Outcome().errorText;
  }

  const std::vector<LoginManager::Call> calls = logind.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].what.find("sleep"), std::string::npos) << calls[0].what;
  EXPECT_EQ(calls[0].who, "Zandrel");
  EXPECT_EQ(calls[0].why, "A medium is being tested; sleep would break off the test.");
  EXPECT_EQ(calls[0].mode, "block");
  EXPECT_TRUE(heldWhileWriting);
  EXPECT_FALSE(logind.Held(0));
}

TEST(SleepInhibitor, WithoutALoginManagerTheRunGoesOnAsBefore) {
  PrivateBus bus;
  if (!bus.Started()) GTEST_SKIP() << "no dbus-daemon";
  SimStick stick(64 * MBYTE);
  EXPECT_EQ(stick.Run(4, true, true), 0);
  EXPECT_FALSE(stick.job.ErrorText().has_value());
}

}  // namespace
}  // namespace zandrel::testing
