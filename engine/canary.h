// A small file of random data written with every write run, beside the test
// files. The test files' pattern depends only on the offset, so test data
// left on the medium by an earlier run reads back as perfect when the medium
// silently discards writes; random data of this run cannot. It is written
// before the test files, and after each test file it is checked and written
// over in place with fresh random data (Renew), so that a medium that stops
// keeping writes at any point of the write phase is caught; it is read back
// from the medium (cache dropped) once more after the write phase.
//
// The name ("zandrel-canary-<16 hex digits>.tmp") never ends in ".zdl", so it
// neither joins the test-file set nor keeps a later write out. It is created
// as a new file (an existing name is never touched; another random name is
// tried), and the destructor deletes it: on every way out of a run, a stop
// and the failure exit included. Only a killed process leaves it behind;
// the status names such a leftover and the next write run removes it.
// Where it cannot be created (its name is longer than "1.zdl" and may not
// fit a folder near the path limit) the run goes without it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/system_services.h"

namespace zandrel {

class Canary {
 public:
  // Bytes of random data: a whole number of pages of any common size.
  static constexpr size_t kBytes = 64 * 1024;

  // `folder` is where the file goes; `prefix` is its path with a separator
  // at the end, for Path().
  Canary(Folder& folder, std::string prefix);
  ~Canary();
  Canary(const Canary&) = delete;
  Canary& operator=(const Canary&) = delete;

  // Creates the file under a fresh name and writes the random data by the
  // same unbuffered path as the test files. False with *err on failure;
  // Path() then names the file that failed.
  bool Write(SystemError* err);

  enum class Verdict { kKept, kLost };
  // Drops the cached data of the file and reads it back. False with *err
  // when it cannot be read. *cacheRuledOut says whether the read surely came
  // from the medium.
  bool ReadBack(Verdict* verdict, bool* cacheRuledOut, SystemError* err);

  // Checks that the medium still holds the data last written, writes fresh
  // random data over them in place (no new blocks, nothing flushed: the
  // drop hands them to the medium) and checks those too. *verdict is kLost
  // when either check fails; nothing is written after a failed first one.
  // False with *err when a read or the write fails; *wrote then says which.
  bool Renew(Verdict* verdict, bool* cacheRuledOut, bool* wrote, SystemError* err);

  // The canary's own names: "zandrel-canary-" + 16 lower-case hex digits +
  // ".tmp". Only such a name is ever removed as a killed run's leftover.
  static bool IsCanaryName(const std::string& name);
  // The canaries that killed runs left in `folder`, by that name alone.
  static std::vector<std::string> Leftovers(Folder& folder);

  // The folder was opened anew, as after its medium was mounted again
  // (perhaps elsewhere): the file is reached through `folder` from now on
  // and named with `prefix`. Null when the folder could not be opened
  // again: the file is out of reach, and nothing is deleted.
  void MoveTo(Folder* folder, std::string prefix);

  const std::string& Path() const { return m_path; }
  // The file exists: Write got past its creation.
  bool Created() const { return m_created; }

 private:
  Folder* m_folder;
  std::string m_prefix;
  std::string m_name;
  std::string m_path;
  bool m_created = false;
  PageBuffer m_data;
  PageBuffer m_back;

  void FillRandom();
  // Reads the file's data through `file` and compares them with m_data.
  bool Matches(File& file, Verdict* verdict, SystemError* err);
};

}  // namespace zandrel
