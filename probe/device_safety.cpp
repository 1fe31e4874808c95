/*
 * Decides from the device facts, the mount table and the swap list whether a disk may be probed,
 * and answers with the first refusal found or nothing. A mount or swap entry counts as the disk's
 * when it names the disk or one of its partitions, by device number or by base name. The order of
 * checks is fixed: not a block device, a partition, a system mount on the disk or a holder,
 * another mount, swap, a holder, read-only.
 */
#include "probe/device_safety.h"

#include <sstream>

namespace zandrel::probe {
namespace {

// Mount points that mean the running system lives on the device.
bool IsSystemMount(const std::string& point) {
  return point == "/" || point == "/boot" || point == "/boot/efi" || point == "/usr" || point == "/var";
}

// "\040" and the like, as the kernel escapes blanks in mount paths.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      // Three octal digits make one byte, so "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Mount {
  std::string number, point, source;
};

// mountinfo: id parent major:minor root mountpoint options... - type source superoptions
std::vector<Mount> ParseMountInfo(const std::string& mountinfo) {
  std::vector<Mount> mounts;
  std::istringstream lines(mountinfo);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string id, parent, root;
    Mount m;
    // The third field is major:minor and the fifth is the mount point; the id, parent and root are
    // read only to step past them.
    f >> id >> parent >> m.number >> root >> m.point;
    const size_t dash = line.find(" - ");
    std::string type;
    // The type and source follow the lone "-" that ends a varying number of optional fields; a
    // line without it keeps an empty source.
    if (dash != std::string::npos) std::istringstream(line.substr(dash + 3)) >> type >> m.source;
    m.point = Unescape(m.point);
    m.source = Unescape(m.source);
    mounts.push_back(std::move(m));
  }
  return mounts;
}

}  // namespace

std::optional<SafetyRefusal> CheckProbeSafety(const DeviceFacts& facts, const std::string& mountinfo,
                                              const std::string& swaps) {
  if (!facts.blockDevice) return SafetyRefusal{SafetyRefusal::kNotBlockDevice, facts.name};
  if (!facts.wholeDisk) return SafetyRefusal{SafetyRefusal::kNotWholeDisk, facts.name};

  std::vector<std::pair<std::string, std::string>> all = facts.partitions;
  all.emplace_back(facts.name, facts.devNumber);
  // A source of "/dev/sdb1" matches a partition named "sdb1" through its base name, even where the
  // device numbers differ.
  auto ours = [&](const std::string& number, const std::string& source) {
    for (const auto& [name, dev] : all)
      if (number == dev || BaseName(source) == name) return true;
    return false;
  };

  std::vector<Mount> mounts = ParseMountInfo(mountinfo);
  std::optional<SafetyRefusal> mounted;
  for (const Mount& m : mounts) {
    if (!ours(m.number, m.source)) continue;
    if (IsSystemMount(m.point)) return SafetyRefusal{SafetyRefusal::kSystemDisk, m.point};
    // Only the first ordinary mount is kept, and it is reported only once no holder has turned out
    // to carry the system.
    if (!mounted) mounted = SafetyRefusal{SafetyRefusal::kMounted, m.point};
  }
  // A holder may carry the system (root on LVM or dm-crypt): say so first.
  for (const auto& [holder, number] : facts.holders)
    for (const Mount& m : mounts)
      if ((m.number == number || BaseName(m.source) == holder) && IsSystemMount(m.point))
        return SafetyRefusal{SafetyRefusal::kSystemDisk, m.point};
  if (mounted) return mounted;

  std::istringstream swapLines(swaps);
  std::string header;
  // The first line of the swap list is a heading; each later line starts with the swap file or
  // device.
  std::getline(swapLines, header);
  for (std::string line; std::getline(swapLines, line);) {
    std::string file;
    std::istringstream(line) >> file;
    file = Unescape(file);
    for (const auto& entry : all)
      if (BaseName(file) == entry.first) return SafetyRefusal{SafetyRefusal::kSwap, file};
  }
  if (!facts.holders.empty()) return SafetyRefusal{SafetyRefusal::kHeld, facts.holders.front().first};
  if (facts.readOnly) return SafetyRefusal{SafetyRefusal::kReadOnly, facts.name};
  return std::nullopt;
}

}  // namespace zandrel::probe
