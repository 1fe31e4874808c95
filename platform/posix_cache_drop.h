// What lies under a file on Linux, and how to make the next reads of it come
// from the medium: the file system (statfs type, /proc/self/mountinfo: type,
// source, options) and, where the file system reads a block device or an
// image file through that one's page cache, that cache too.
//
// The stacks, and what is dropped for each:
//  - a kernel file system with direct I/O (ext4, xfs, btrfs, vfat, exfat):
//    the file's pages. ext4 with data=journal serves even direct reads from
//    the page cache; its pages are dropped the same way, and a page that
//    stays resident after the drop makes the answer "not guaranteed";
//  - a FUSE driver that reads a block device or an image file (ntfs-3g,
//    exfat-fuse, fusefat: type fuseblk or fuse.<driver> with such a source):
//    the file's pages and the source's pages. A FUSE mount whose source is
//    neither (a network or unknown driver) cannot be ruled out;
//  - a loop device as the source, whatever the file system, also under a
//    device mapper or md device: its backing file's pages (unless the loop
//    device reads it directly) and, direct or not, whatever lies under the
//    backing file, followed down the same way: an image on a stick read
//    through a FUSE driver is only as sure as that driver's stack;
//  - tmpfs and ramfs: the memory is the medium, nothing to drop.
//
// Where a direct reader's reads go straight to the device (a kernel file
// system on a disk, a partition or a loop device that reads its backing file
// directly, with none of the above), cached pages cannot answer them: such a
// file's dirty pages are written out and its clean ones dropped, without the
// device cache flush and the walk over every page that the other stacks need.
// (A loop device's backing file is still followed down as above.)
#pragma once

#include <string>

namespace zandrel {

// One line of /proc/self/mountinfo, the fields that matter here.
struct MountEntry {
  std::string type;     // "ext4", "fuseblk", "fuse.fusefat", ...
  std::string source;   // "/dev/sdb1", "/dev/loop3", "none", ...
  std::string options;  // the super block's options, e.g. "rw,data=journal"
};

// What a file's stack needs before the next reads reach the medium.
enum class CacheStack {
  kInMemory,     // tmpfs, ramfs: nothing to drop
  kDirectReads,  // direct reads go to the device: write out, drop the file's pages
  kDropAll,      // cached pages may answer reads: drop and check every cache
};

// What is known of the stack under a file.
struct StackFacts {
  bool inMemory = false;    // statfs says tmpfs or ramfs
  bool fuse = false;        // statfs says FUSE
  bool mountKnown = false;  // `mount` holds the file's mount entry
  MountEntry mount;
  bool sourceIsDevice = false;  // the mount source is a block device...
  bool sourceCached = false;    // ...that reads another device or file through a cache
  bool directReader = false;    // the reads to come open the file with direct I/O
  bool fileTakesDirect = false; // and the file system takes them without falling back
};

// The stack's kind; anything unknown is kDropAll.
CacheStack ClassifyStack(const StackFacts& facts);

// The entry of the mount whose device number is major:minor, read from
// `mountinfo` (the text of /proc/self/mountinfo). False when none matches.
bool FindMount(const std::string& mountinfo, unsigned major, unsigned minor, MountEntry* entry);

// Where a folder lies, for mounting its file system anew
// (Platform::RemountVolume).
struct MountPlace {
  std::string source;      // the mount's source: "/dev/sdb1"
  std::string mountPoint;  // "/media/user/STICK"
  std::string below;       // the folder below it: "" or "/tests/a"
};

// The mount of the device major:minor that holds the folder `folder` (a
// real path, links resolved), read from `mountinfo`. Only the whole file
// system mounted once qualifies: false when no mount shows the device, more
// than one does (a second mount would keep it mounted, and its caches with
// it), the mount shows a part of the file system (a bind mount of a folder),
// or `folder` does not lie under its mount point.
bool FindMountPlace(const std::string& mountinfo, unsigned major, unsigned minor, const std::string& folder,
                    MountPlace* place);

// The same for the folder `path` on this system, when its mount's source is
// a block device.
bool FindMountPlaceOf(const std::string& path, MountPlace* place);

// True when `options` (comma-separated) holds `option` as a whole word.
bool HasMountOption(const std::string& options, const std::string& option);

// Drops the cached data of `path` as described above, for a reader that opens
// the file with direct I/O when `directReader` (the cheap way is for it
// alone). True when every cache under the file was dropped; false when one
// of them could not be (or the stack is unknown), so that reads may still
// come from memory.
bool DropCachedDataOf(const std::string& path, bool directReader);

}  // namespace zandrel
