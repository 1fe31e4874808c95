// Services of the system reached over the D-Bus system bus: the login
// manager's sleep inhibitor and the desktop's disk service (udisks). The bus
// is the one DBUS_SYSTEM_BUS_ADDRESS names, else the system's standard
// socket, so tests can put a private bus in its place.
//
// Every call is best effort and fails quietly: without a system bus (a
// container, a minimal install), without the service, without the
// permission, or in a build without the D-Bus library, the answer is "not
// done" and the caller goes on as if the service did not exist. No call
// throws.
#pragma once

#include <string>

namespace zandrel {

// Asks the login manager (org.freedesktop.login1) for a lock that keeps the
// system from sleeping and idling, naming "Zandrel" and `why` as the user
// sees them in the list of inhibitors. Returns the lock's descriptor
// (close-on-exec): the lock holds until it is closed. -1 when none was had.
int TakeSleepInhibitor(const std::string& why);

// Unmounts the file system of the block device `device` (a path such as
// "/dev/sdb1", as a mount's source names it) and mounts it again through
// udisks (org.freedesktop.UDisks2), as the desktop does for its user, without
// asking the user for a password. *mountPoint receives where it is mounted
// now. False when udisks does not manage the device (it lists no block
// object under /org/freedesktop/UDisks2/block_devices/ for it) or a call
// fails; when the unmount succeeded and the mount failed, the mount is tried
// once more before giving up. Blocks for as long as udisks takes.
bool RemountThroughUdisks(const std::string& device, std::string* mountPoint);

}  // namespace zandrel
