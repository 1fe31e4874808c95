/*
 * Fails chosen calls of another Platform before they reach it. OpenFolder wraps each folder in a
 * FaultFolder, and that folder's CreateNew and OpenExisting wrap each file in a FaultFile. All of
 * them read the switches through a reference to the one wrapper, so arming or clearing a switch
 * acts on objects that are already open. Each call passes Trips a test of whether it meets the
 * armed position.
 */
#include "platform/fault_injecting_platform.h"


#include <utility>

#include "platform/forwarding_folder.h"

namespace zandrel {

void FaultInjectingPlatform::Switch::Arm(uint64_t at, SystemError err) {
  m_at.store(at);
  m_condition.store(static_cast<int>(err.condition));
  m_code.store(err.code);
  // Armed is stored last with release and Trips loads it with acquire, so a call that sees the
  // switch on also sees the position, condition and code stored before it.
  m_armed.store(true, std::memory_order_release);
}

void FaultInjectingPlatform::Reset() {
  for (Switch* s : {&m_openFolder, &m_create, &m_open, &m_read, &m_write}) s->Clear();
}

class FaultFile final : public File {
 public:
  FaultFile(const FaultInjectingPlatform& faults, std::unique_ptr<File> inner)
      : m_faults(faults), m_inner(std::move(inner)) {}

  bool Read(void* buffer, size_t len, uint64_t offset, size_t* got, SystemError* err) override {
    // The read meets the switch when the armed byte lies in [offset, offset+len): offset 8192 with
    // len 4096 trips for byte 10000 but not for byte 12288.
    const auto covered = [&](uint64_t at) { return at >= offset && at - offset < len; };
    if (m_faults.m_read.Trips(covered, err)) return false;
    return m_inner->Read(buffer, len, offset, got, err);
  }

  bool Write(const void* buffer, size_t len, SystemError* err) override {
    // With 4096 bytes written and a limit of 8192, a write of 4096 ends at 8192 and passes, and
    // the next one would end at 12288 and fails.
    const auto past = [&](uint64_t limit) { return m_position + len > limit; };
    if (m_faults.m_write.Trips(past, err)) return false;
    if (!m_inner->Write(buffer, len, err)) return false;
    // Advanced only after the inner write succeeds, so a refused or failed write leaves the count
    // unchanged.
    m_position += len;
    return true;
  }

  bool Flush(SystemError* err) override { return m_inner->Flush(err); }
  bool Close(SystemError* err) override { return m_inner->Close(err); }
  bool Size(uint64_t* bytes, SystemError* err) override { return m_inner->Size(bytes, err); }
  void Reserve(uint64_t end) override { m_inner->Reserve(end); }
  bool IsDirect() const override { return m_inner->IsDirect(); }

 private:
  const FaultInjectingPlatform& m_faults;
  std::unique_ptr<File> m_inner;
  uint64_t m_position = 0;  // Write's own position: the bytes written so far
};

class FaultFolder final : public ForwardingFolder {
 public:
  FaultFolder(const FaultInjectingPlatform& faults, std::unique_ptr<Folder> inner)
      : ForwardingFolder(std::move(inner)), m_faults(faults) {}

  std::unique_ptr<File> CreateNew(const std::string& name, SystemError* err) override {
    if (m_faults.m_create.Trips(Always, err)) return nullptr;
    return Wrap(Inner().CreateNew(name, err));
  }
  std::unique_ptr<File> OpenExisting(const std::string& name, SystemError* err) override {
    if (m_faults.m_open.Trips(Always, err)) return nullptr;
    return Wrap(Inner().OpenExisting(name, err));
  }

 private:
  static bool Always(uint64_t) { return true; }

  std::unique_ptr<File> Wrap(std::unique_ptr<File> file) const {
    return file ? std::make_unique<FaultFile>(m_faults, std::move(file)) : nullptr;
  }

  const FaultInjectingPlatform& m_faults;
};

std::unique_ptr<Folder> FaultInjectingPlatform::OpenFolder(const std::string& path,
                                                           SystemError* err) {
  if (m_openFolder.Trips([](uint64_t) { return true; }, err)) return nullptr;
  auto folder = m_inner.OpenFolder(path, err);
  return folder ? std::make_unique<FaultFolder>(*this, std::move(folder)) : nullptr;
}

}  // namespace zandrel
