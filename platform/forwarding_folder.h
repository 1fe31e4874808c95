// A folder that passes every call on to another one. Wrappers that change a
// few calls (fault injection, test hooks) derive from it and override just
// those, so a new Folder call needs forwarding in one place only.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace zandrel {

class ForwardingFolder : public Folder {
 public:
  explicit ForwardingFolder(std::unique_ptr<Folder> inner) : m_inner(std::move(inner)) {}

  std::unique_ptr<File> CreateNew(const std::string& name, SystemError* err) override {
    return m_inner->CreateNew(name, err);
  }
  std::unique_ptr<File> OpenExisting(const std::string& name, SystemError* err) override {
    return m_inner->OpenExisting(name, err);
  }
  std::unique_ptr<File> OpenForUpdate(const std::string& name, SystemError* err) override {
    return m_inner->OpenForUpdate(name, err);
  }
  bool DropCachedData(const std::string& name) override { return m_inner->DropCachedData(name); }
  bool RemoveFile(const std::string& name, SystemError* err) override {
    return m_inner->RemoveFile(name, err);
  }
  bool AnyNameWithExtension(const std::string& extension) override {
    return m_inner->AnyNameWithExtension(extension);
  }
  std::vector<std::string> NamesWithExtension(const std::string& extension) override {
    return m_inner->NamesWithExtension(extension);
  }
  bool VolumeSpace(uint64_t* freeBytes, uint64_t* totalBytes, SystemError* err) override {
    return m_inner->VolumeSpace(freeBytes, totalBytes, err);
  }
  bool VolumeId(uint64_t* id, SystemError* err) override { return m_inner->VolumeId(id, err); }
  bool HoldForRun(std::unique_ptr<FolderHold>* hold, SystemError* err) override {
    return m_inner->HoldForRun(hold, err);
  }
  bool HeldForRun() override { return m_inner->HeldForRun(); }
  bool MayUse(bool forWriting) override { return m_inner->MayUse(forWriting); }
  bool OnSystemVolume() override { return m_inner->OnSystemVolume(); }

 protected:
  Folder& Inner() { return *m_inner; }

 private:
  std::unique_ptr<Folder> m_inner;
};

}  // namespace zandrel
