// A Platform that forwards every call to another one (any backend: the real
// disk, the Win32 backend, the simulated medium) and fails chosen calls on
// the way, so that the same fault can be put over every medium.
//
// The switches are atomic: a test thread may set or clear them while a run
// transfers on other threads. Each switch stays set until cleared and
// applies to every folder and file opened through the wrapper, also to
// those opened before it was set. A failed call reaches nothing below: a
// refused create leaves the name free, a refused write transfers nothing.
//
// Files of the wrapper queue their transfers on threads (the default
// File::Queue), so queued transfers pass the switches too.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace zandrel {

class FaultInjectingPlatform final : public Platform {
 public:
  // `inner` must outlive the wrapper and everything opened through it.
  explicit FaultInjectingPlatform(Platform& inner) : m_inner(inner) {}

  // OpenFolder fails with `err`.
  void FailOpenFolder(SystemError err) { m_openFolder.Arm(0, err); }
  // Folder::CreateNew fails with `err`.
  void FailCreate(SystemError err) { m_create.Arm(0, err); }
  // Folder::OpenExisting fails with `err`.
  void FailOpen(SystemError err) { m_open.Arm(0, err); }
  // A File::Read whose range covers byte `offset` of its file fails with
  // `err`.
  void FailReadAt(uint64_t offset, SystemError err) { m_read.Arm(offset, err); }
  // A File::Write that would take its file past `bytes` written fails with
  // `err` (kDiskFull: a medium that is full after `bytes`).
  void FailWriteAfter(uint64_t bytes, SystemError err) { m_write.Arm(bytes, err); }
  // Clears every switch.
  void Reset();

  std::unique_ptr<Folder> OpenFolder(const std::string& path, SystemError* err) override;
  std::string ErrorText(const SystemError& err) override { return m_inner.ErrorText(err); }
  char Separator() const override { return m_inner.Separator(); }
  bool RemountVolume(const std::string& path, std::string* newPath) override {
    return m_inner.RemountVolume(path, newPath);
  }

  // One switch: off, or set at a position with the error to report.
  class Switch {
   public:
    void Arm(uint64_t at, SystemError err);
    void Clear() { m_armed.store(false, std::memory_order_release); }
    // True, with *err set, when the switch is on and `hit(at)` says the call
    // meets it.
    template <typename Hit>
    bool Trips(Hit hit, SystemError* err) const {
      if (!m_armed.load(std::memory_order_acquire) || !hit(m_at.load())) return false;
      err->condition = static_cast<ErrorCondition>(m_condition.load());
      err->code = m_code.load();
      return true;
    }

   private:
    std::atomic<bool> m_armed{false};
    std::atomic<uint64_t> m_at{0};
    std::atomic<int> m_condition{0};
    std::atomic<uint32_t> m_code{0};
  };

 private:
  Platform& m_inner;
  // Shared with the folders and files through the wrapper's address; they
  // must not outlive it.
  Switch m_openFolder, m_create, m_open, m_read, m_write;

  friend class FaultFolder;
  friend class FaultFile;
};

}  // namespace zandrel
