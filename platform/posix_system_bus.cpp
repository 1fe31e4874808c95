#include "platform/posix_system_bus.h"

#include <fcntl.h>
#include <unistd.h>

#ifdef ZANDREL_HAVE_SDBUS
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>
#endif

namespace zandrel {

#ifdef ZANDREL_HAVE_SDBUS

namespace {

using namespace std::chrono_literals;
using Options = std::map<std::string, sdbus::Variant>;

constexpr const char* kUdisks = "org.freedesktop.UDisks2";
constexpr const char* kBlockObjects = "/org/freedesktop/UDisks2/block_devices/";

// Where the user may be asked for a password, a run in progress must not
// wait for one: a refusal falls back to what works without.
Options NoQuestions() { return {{"auth.no_user_interaction", sdbus::Variant(true)}}; }

// The udisks block object of `device`, or "" when udisks lists none.
std::string BlockObjectOf(sdbus::IConnection& bus, const std::string& device) {
  auto manager = sdbus::createProxy(bus, kUdisks, "/org/freedesktop/UDisks2/Manager");
  std::vector<sdbus::ObjectPath> objects;
  manager->callMethod("ResolveDevice")
      .onInterface("org.freedesktop.UDisks2.Manager")
      .withTimeout(10s)
      .withArguments(Options{{"path", sdbus::Variant(device)}}, NoQuestions())
      .storeResultsTo(objects);
  for (const sdbus::ObjectPath& object : objects) {
    if (object.rfind(kBlockObjects, 0) == 0) return object;
  }
  return std::string();
}

bool MountAgain(sdbus::IProxy& block, std::string* mountPoint) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      std::string path;
      block.callMethod("Mount")
          .onInterface("org.freedesktop.UDisks2.Filesystem")
          .withTimeout(60s)
          .withArguments(NoQuestions())
          .storeResultsTo(path);
      if (path.empty()) return false;
      *mountPoint = path;
      return true;
    } catch (const sdbus::Error&) {
    }
  }
  return false;
}

}  // namespace

int TakeSleepInhibitor(const std::string& why) {
  try {
    auto bus = sdbus::createSystemBusConnection();
    auto login = sdbus::createProxy(*bus, "org.freedesktop.login1", "/org/freedesktop/login1");
    sdbus::UnixFd lock;
    login->callMethod("Inhibit")
        .onInterface("org.freedesktop.login1.Manager")
        .withTimeout(5s)
        .withArguments(std::string("sleep:idle"), std::string("Zandrel"), why, std::string("block"))
        .storeResultsTo(lock);
    if (!lock.isValid()) return -1;
    const int fd = lock.release();
    // The copy the library made does not carry it; a program started
    // from here must not keep the system awake after the run.
    (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
  } catch (const std::exception&) {
    return -1;
  }
}

bool RemountThroughUdisks(const std::string& device, std::string* mountPoint) {
  try {
    auto bus = sdbus::createSystemBusConnection();
    const std::string object = BlockObjectOf(*bus, device);
    if (object.empty()) return false;
    auto block = sdbus::createProxy(*bus, kUdisks, object);
    block->callMethod("Unmount")
        .onInterface("org.freedesktop.UDisks2.Filesystem")
        .withTimeout(120s)
        .withArguments(NoQuestions());
    return MountAgain(*block, mountPoint);
  } catch (const std::exception&) {
    return false;
  }
}

#else  // no D-Bus library in this build

int TakeSleepInhibitor(const std::string&) { return -1; }

bool RemountThroughUdisks(const std::string&, std::string*) { return false; }

#endif

}  // namespace zandrel
