// The undo journal as a file on the computer's disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "probe/undo_journal.h"

namespace zandrel::probe {
namespace {

// Loops because a write may transfer fewer bytes than asked; an interrupted call is retried, while
// an error or a zero-byte write fails the whole call.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// An fsync on the folder makes a finished rename or unlink in it durable, not only the file's
// contents.
bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "journal" has an empty parent, so its folder is the current working
  // directory.
  return folder.empty() ? std::filesystem::current_path().string() : folder.string();
}

class FileJournal final : public UndoJournal {
 public:
  explicit FileJournal(std::string path) : m_path(std::move(path)), m_folder(FolderOf(m_path)) {}

  bool Create(const JournalHeader& header) override {
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    const std::string temp = m_path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The contents are synced before the rename, so the final name never refers to a file whose
    // bytes are still unwritten.
    const bool ok = WriteAll(fd, EncodeHeader(header)) && ::fsync(fd) == 0;
    ::close(fd);
    // The name appears whole or not at all.
    return ok && ::rename(temp.c_str(), m_path.c_str()) == 0 && SyncFolder(m_folder);
  }

  bool Append(const std::vector<JournalEntry>& entries) override {
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    // Each batch is synced before this returns, so entries reported as written survive a crash.
    const bool ok = WriteAll(fd, EncodeEntries(entries)) && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
  }

  LoadResult Load(JournalHeader* header, std::vector<JournalEntry>* entries) override {
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file means there is no journal; any other open failure is answered as damaged.
    if (fd < 0) return errno == ENOENT ? LoadResult::kNone : LoadResult::kDamaged;
    std::string bytes;
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        return LoadResult::kDamaged;
      }
      if (n == 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // The whole file is read into memory first, and Decode alone decides the result from those
    // bytes.
    return Decode(bytes, header, entries);
  }

  bool Remove() override {
    // A journal that is already gone counts as removed; the folder is still synced so that the
    // removal is durable.
    if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) return false;
    return SyncFolder(m_folder);
  }

  std::string Where() const override { return m_path; }

 private:
  std::string m_path;
  std::string m_folder;
};

}  // namespace

std::unique_ptr<UndoJournal> OpenFileJournal(const std::string& path) {
  return std::make_unique<FileJournal>(path);
}

}  // namespace zandrel::probe
