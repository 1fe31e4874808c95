// The backends that the platform contract runs against, each with an empty
// folder to work in and a way to set up files behind the backend's back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zandrel::testing {

class TestBackend {
 public:
  virtual ~TestBackend() = default;
  virtual Platform& platform() = 0;
  // An empty folder on the backend, without a trailing separator.
  virtual std::string Folder() const = 0;
  virtual void MakeFile(const std::string& path, const std::vector<unsigned char>& content) = 0;
  virtual void MakeFolder(const std::string& path) = 0;
  virtual std::optional<std::vector<unsigned char>> Content(const std::string& path) const = 0;
  // Renames a folder behind the backend's back; false when the system
  // refused.
  virtual bool MoveFolder(const std::string& from, const std::string& to) = 0;
  // A folder that the backend holds open (Platform::OpenFolder) can still be
  // renamed; Windows refuses it.
  virtual bool HeldFolderCanMove() const { return true; }
  // The backend's codes are errno numbers (the POSIX backend and the
  // simulated medium); the Win32 backend reports the system's own codes.
  virtual bool CodesAreErrno() const { return true; }
  // Makes writes fail once a file of the folder would grow past `bytes`,
  // for as long as the backend lives; false where the backend cannot.
  virtual bool LimitFileSize(uint64_t) { return false; }
};

struct BackendFactory {
  std::string name;
  std::function<std::unique_ptr<TestBackend>()> make;
};

std::vector<BackendFactory> AllBackends();
// AllBackends, and where the system backend has a queue of its own
// (io_uring), that backend once more with the threaded queue.
std::vector<BackendFactory> QueueBackends();

// A fresh folder under the system's temporary folder, removed with all its
// content when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Unit `index` of test data in which every 8-byte word holds its own offset,
// so that data read from the wrong place never matches.
std::vector<unsigned char> Unit(size_t bytes, uint64_t index);

}  // namespace zandrel::testing
