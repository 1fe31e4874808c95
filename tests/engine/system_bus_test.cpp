// The program's calls of the system's services over the system bus, against
// stand-ins for those services on a private bus: the login manager's sleep
// inhibitor and the desktop's disk service.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/posix_system_bus.h"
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
    // Owning the well-known name is what routes the program's calls for the login manager to this
    // object instead of to a real service.
    side.Connection().requestName("org.freedesktop.login1");
    m_object = sdbus::createObject(side.Connection(), "/org/freedesktop/login1");
    m_object->registerMethod("Inhibit")
        .onInterface("org.freedesktop.login1.Manager")
        .implementedAs([this](const std::string& what, const std::string& who, const std::string& why,
                              const std::string& mode) {
          // pipe2 makes both ends non-blocking, which lets Held probe the read end without
          // waiting.
          int ends[2];
          if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw sdbus::Error("org.test.Failed", "pipe");
          // The handler runs on the event-loop thread while the test thread reads through Calls
          // and Held, so both vectors are guarded by the same mutex.
          std::lock_guard<std::mutex> lock(m_mutex);
          m_calls.push_back({what, who, why, mode});
          // The position in m_readEnds is the n that Held takes, so the first Inhibit is lock 0.
          m_readEnds.push_back(ends[0]);
          // adopt_fd hands the write end over without a duplicate, so only the caller's copies
          // keep it open.
          return sdbus::UnixFd(ends[1], sdbus::adopt_fd);
        });
    m_object->finishRegistration();
  }
  // Only the read ends are closed here because the write ends were handed to the callers.
  ~LoginManager() {
    for (const int fd : m_readEnds) close(fd);
  }

  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so the caller can inspect it without holding the mutex.
    return m_calls;
  }
  // True while some copy of the n-th lock is still open.
  bool Held(size_t n) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (n >= m_readEnds.size()) return false;
    char byte = 0;
    // Nothing is ever written, so while a write end is open the read fails with EAGAIN; once every
    // copy is closed it returns 0 for end of file and the lock counts as released.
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

  // The reason text expected below is in the language this scope selects.
  LanguageScope english(2);
  SimStick stick(64 * MBYTE);
  bool heldWhileWriting = false;
  // Write 0 is the run's first write, so Held is sampled while the run is writing, not merely
  // after it starts.
  stick.volume.SetHook([&](SimVolume::Op op, uint64_t index, const std::string&) {
    if (op == SimVolume::Op::kWrite && index == 0) heldWhileWriting = logind.Held(0);
  });
  const StartDecision decision = CheckStart(stick.job, StartRequest{true, false, 4});
  ASSERT_FALSE(decision.Refused());
  {
    RunController run(stick.job, stick.done);
    run.Start(decision);
    ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(60)));
    // The message is built only when the expectation fails, which is exactly when errorText has a
    // value to dereference.
    EXPECT_FALSE(run.Outcome().errorText.has_value()) << *run.Outcome().errorText;
  }

  const std::vector<LoginManager::Call> calls = logind.Calls();
  ASSERT_EQ(calls.size(), 1u);
  // Only a substring is required, so the request may name further things to inhibit besides sleep.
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

using Options = std::map<std::string, sdbus::Variant>;

// An absent option counts as allowing user interaction; only an explicit true answers yes.
bool AsksNoQuestions(const Options& options) {
  const auto it = options.find("auth.no_user_interaction");
  return it != options.end() && it->second.get<bool>();
}

// org.freedesktop.UDisks2 with one block device, /dev/sdb1, whose file
// system comes back at `mountedAt`; its first `mountFailures` mounts fail.
// Records the calls in their order.
class DiskService {
 public:
  DiskService(ServiceSide& side, std::string mountedAt, int mountFailures, bool unmountRefused)
      : m_mountedAt(std::move(mountedAt)), m_mountFailures(mountFailures), m_unmountRefused(unmountRefused) {
    side.Connection().requestName("org.freedesktop.UDisks2");
    m_manager = sdbus::createObject(side.Connection(), "/org/freedesktop/UDisks2/Manager");
    m_manager->registerMethod("ResolveDevice")
        .onInterface("org.freedesktop.UDisks2.Manager")
        .implementedAs([this](const Options& spec, const Options& options) {
          // Only /dev/sdb1 resolves; any other path gets an empty list, which is how a device the
          // disk service does not manage is modelled.
          const std::string path = spec.at("path").get<std::string>();
          Record("ResolveDevice " + path, options);
          std::vector<sdbus::ObjectPath> found;
          if (path == "/dev/sdb1") found.emplace_back(kBlock);
          return found;
        });
    m_manager->finishRegistration();
    m_block = sdbus::createObject(side.Connection(), kBlock);
    m_block->registerMethod("Unmount")
        .onInterface("org.freedesktop.UDisks2.Filesystem")
        .implementedAs([this](const Options& options) {
          Record("Unmount", options);
          // The call is recorded before the error is thrown, so a refused unmount still appears in
          // Calls.
          if (m_unmountRefused) throw sdbus::Error("org.freedesktop.UDisks2.Error.DeviceBusy", "target is busy");
        });
    m_block->registerMethod("Mount")
        .onInterface("org.freedesktop.UDisks2.Filesystem")
        .implementedAs([this](const Options& options) {
          Record("Mount", options);
          // Record has already released the mutex, because std::mutex is not recursive and taking
          // it twice on this thread would deadlock.
          std::lock_guard<std::mutex> lock(m_mutex);
          // With mountFailures 1 the first Mount throws and the count drops to 0, so the second
          // returns m_mountedAt; with 2 both throw, and the expected calls show the caller gives
          // up after two.
          if (m_mountFailures > 0) {
            --m_mountFailures;
            throw sdbus::Error("org.freedesktop.UDisks2.Error.Failed", "device busy");
          }
          return m_mountedAt;
        });
    m_block->finishRegistration();
  }

  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }

 private:
  static constexpr const char* kBlock = "/org/freedesktop/UDisks2/block_devices/sdb1";

  void Record(const std::string& call, const Options& options) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A password dialog in the middle of a run would wait for nobody.
    m_calls.push_back(call + (AsksNoQuestions(options) ? "" : " (may ask the user)"));
  }

  std::string m_mountedAt;
  std::unique_ptr<sdbus::IObject> m_manager, m_block;
  mutable std::mutex m_mutex;
  int m_mountFailures;
  bool m_unmountRefused;
  std::vector<std::string> m_calls;
};

TEST(UdisksRemount, UnmountsAndMountsTheDevicesFileSystemAndTellsWhereItIsNow) {
  using Calls = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string device;
    int mountFailures;
    bool unmountRefused;
    bool remounted;
    Calls calls;
  };
  const Case cases[] = {
      {"managed device", "/dev/sdb1", 0, false, true, {"ResolveDevice /dev/sdb1", "Unmount", "Mount"}},
      {"first mount fails, the second serves", "/dev/sdb1", 1, false, true,
       {"ResolveDevice /dev/sdb1", "Unmount", "Mount", "Mount"}},
      {"mount fails for good", "/dev/sdb1", 2, false, false,
       {"ResolveDevice /dev/sdb1", "Unmount", "Mount", "Mount"}},
      {"unmount refused: left mounted", "/dev/sdb1", 0, true, false, {"ResolveDevice /dev/sdb1", "Unmount"}},
      {"device udisks does not manage", "/dev/loop7", 0, false, false, {"ResolveDevice /dev/loop7"}},
  };
  // Each case gets a fresh bus and service, so neither the failure counter nor the recorded calls
  // carry over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateBus bus;
    if (!bus.Started()) GTEST_SKIP() << "no dbus-daemon";
    ServiceSide side(bus);
    DiskService udisks(side, "/media/user/STICK1", c.mountFailures, c.unmountRefused);
    side.Serve();

    // The sentinel shows that a failed remount leaves the caller's mount point untouched.
    std::string mountPoint = "unchanged";
    EXPECT_EQ(RemountThroughUdisks(c.device, &mountPoint), c.remounted);
    EXPECT_EQ(mountPoint, c.remounted ? "/media/user/STICK1" : "unchanged");
    EXPECT_EQ(udisks.Calls(), c.calls);
  }
}

TEST(UdisksRemount, WithoutTheServiceNothingHappens) {
  PrivateBus bus;
  if (!bus.Started()) GTEST_SKIP() << "no dbus-daemon";
  std::string mountPoint;
  EXPECT_FALSE(RemountThroughUdisks("/dev/sdb1", &mountPoint));
  EXPECT_TRUE(mountPoint.empty());
}

}  // namespace
}  // namespace zandrel::testing
