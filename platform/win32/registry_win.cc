#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/registry.h"

namespace orv {

namespace {

// The predefined keys are 32-bit values that 64-bit builds sign-extend, as the
// system headers do (HKEY_CURRENT_USER is 0xFFFFFFFF80000001 there).
HKEY PredefinedKey(RegRoot root) {
  const LONG value = static_cast<LONG>(static_cast<uint32_t>(root));
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(value)));
}

// Value names may be up to 16383 characters; in a multi-byte code page each
// can take two bytes.
constexpr DWORD kValueNameBuffer = 2 * 16384;
// Key names are at most 255 characters.
constexpr DWORD kKeyNameBuffer = 2 * 256;

class Win32Key : public RegistryKey {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}
  ~Win32Key() override {
    if (event_) CloseHandle(event_);
    RegCloseKey(key_);
  }

  long QueryInfo(RegKeyInfo& info) const override {
    DWORD subKeys = 0, values = 0, maxData = 0;
    const LONG rc = RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                     &values, nullptr, &maxData, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    info.subKeys = subKeys;
    info.values = values;
    info.maxValueDataSize = maxData;
    return kRegOk;
  }

  long EnumKey(uint32_t index, std::string& name) const override {
    char buffer[kKeyNameBuffer];
    DWORD length = sizeof buffer;
    const LONG rc = RegEnumKeyExA(key_, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    name.assign(buffer, length);
    return kRegOk;
  }

  long EnumValue(uint32_t index, std::string& name, uint32_t& kind,
                 std::string* data) const override {
    nameBuffer_.resize(kValueNameBuffer);
    if (data == nullptr) {
      DWORD nameLength = kValueNameBuffer, type = 0;
      const LONG rc = RegEnumValueA(key_, index, nameBuffer_.data(), &nameLength, nullptr, &type,
                                    nullptr, nullptr);
      if (rc != ERROR_SUCCESS) return rc;
      name.assign(nameBuffer_.data(), nameLength);
      kind = type;
      return kRegOk;
    }
    // Ask for the size first, then read into a buffer of that size; the
    // value can grow between the two calls, so try again a few times.
    std::string& buffer = *data;
    for (int round = 0; round < 8; ++round) {
      DWORD nameLength = kValueNameBuffer, type = 0, size = 0;
      LONG rc = RegEnumValueA(key_, index, nameBuffer_.data(), &nameLength, nullptr, &type,
                              nullptr, &size);
      if (rc != ERROR_SUCCESS) return rc;
      buffer.resize(size);
      nameLength = kValueNameBuffer;
      rc = RegEnumValueA(key_, index, nameBuffer_.data(), &nameLength, nullptr, &type,
                         buffer.empty() ? nullptr : reinterpret_cast<BYTE*>(&buffer[0]), &size);
      if (rc == ERROR_MORE_DATA) continue;
      if (rc != ERROR_SUCCESS) return rc;
      buffer.resize(size);
      name.assign(nameBuffer_.data(), nameLength);
      kind = type;
      return kRegOk;
    }
    return ERROR_MORE_DATA;
  }

  long QueryValue(const std::string& name, uint32_t& kind, std::string& data) const override {
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size);
    std::string buffer;
    for (int round = 0; rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA; ++round) {
      if (round == 8) return ERROR_MORE_DATA;
      buffer.resize(size);
      DWORD got = size;
      rc = RegQueryValueExA(key_, name.c_str(), nullptr, &type,
                            buffer.empty() ? nullptr : reinterpret_cast<BYTE*>(&buffer[0]), &got);
      if (rc == ERROR_SUCCESS) {
        buffer.resize(got);
        kind = type;
        data.swap(buffer);
        return kRegOk;
      }
      size = std::max<DWORD>(got, size + 256);
    }
    return rc;
  }

  long SetValue(const std::string& name, uint32_t kind, const std::string& data) override {
    return RegSetValueExA(key_, name.c_str(), 0, kind, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
  }

  long DeleteValue(const std::string& name) override { return RegDeleteValueA(key_, name.c_str()); }

  // The system signals the event once for the change after the request. On
  // XP the request also ends when the thread that made it ends, so the
  // thread that arms is the one that waits.
  long NotifyChange(bool subtree) override {
    if (!event_) event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!event_) return static_cast<long>(GetLastError());
    const LONG rc = RegNotifyChangeKeyValue(
        key_, subtree ? TRUE : FALSE,
        REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET, event_,
        TRUE);
    armed_ = rc == ERROR_SUCCESS;
    return rc;
  }

  bool WaitForChange(uint32_t milliseconds) override {
    if (!armed_) return false;
    if (WaitForSingleObject(event_, milliseconds) != WAIT_OBJECT_0) return false;
    armed_ = false;
    return true;
  }

 private:
  HKEY key_;
  HANDLE event_ = nullptr;
  bool armed_ = false;
  mutable std::vector<char> nameBuffer_;
};

// Deletes `path` below `parent` with everything under it, deepest keys first:
// RegDeleteKey only removes keys without sub-keys, and RegDeleteTree does not
// exist before Vista.
LONG DeleteTree(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(parent, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | DELETE,
                          &key);
  if (rc != ERROR_SUCCESS) return rc;
  // Names first: deleting while enumerating would shift the indexes.
  std::vector<std::string> children;
  for (DWORD index = 0;; ++index) {
    char buffer[kKeyNameBuffer];
    DWORD length = sizeof buffer;
    rc = RegEnumKeyExA(key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) break;
    children.emplace_back(buffer, length);
  }
  LONG failure = rc == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : rc;
  for (const std::string& child : children) {
    rc = DeleteTree(key, child);
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND && failure == ERROR_SUCCESS) failure = rc;
  }
  RegCloseKey(key);
  if (failure != ERROR_SUCCESS) return failure;
  return RegDeleteKeyA(parent, path.c_str());
}

class Win32Registry : public Registry {
 public:
  Win32Registry() = default;
  Win32Registry(RegRoot root, HKEY remote) : remoteRoot_(root), remote_(remote) {}
  ~Win32Registry() override {
    if (remote_) RegCloseKey(remote_);
  }

  std::unique_ptr<RegistryKey> OpenKey(RegRoot root, const std::string& path, uint32_t access,
                                       bool create, long* status) override {
    long rc = kRegOk;
    HKEY key = nullptr;
    if (HKEY base = Base(root, rc)) {
      if (create) {
        DWORD disposition = 0;
        rc = RegCreateKeyExA(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                             nullptr, &key, &disposition);
      } else {
        rc = RegOpenKeyExA(base, path.c_str(), 0, access, &key);
      }
    }
    if (status) *status = rc;
    if (rc != ERROR_SUCCESS) return nullptr;
    return std::make_unique<Win32Key>(key);
  }

  long DeleteKeyTree(RegRoot root, const std::string& path) override {
    if (path.find_first_not_of('\\') == std::string::npos) return kRegAccessDenied;
    long rc = kRegOk;
    HKEY base = Base(root, rc);
    return base ? DeleteTree(base, path) : rc;
  }

  std::unique_ptr<Registry> ConnectRemote(const std::string& machine, RegRoot root,
                                          long& status) override {
    HKEY remote = nullptr;
    status = RegConnectRegistryA(machine.c_str(), PredefinedKey(root), &remote);
    if (status != ERROR_SUCCESS) return nullptr;
    return std::make_unique<Win32Registry>(root, remote);
  }

 private:
  // The key that `root` names here: the predefined key locally, the connected
  // key of a remote registry (which serves only the root it was opened for).
  HKEY Base(RegRoot root, long& status) const {
    if (!remote_) return PredefinedKey(root);
    if (root == remoteRoot_) return remote_;
    status = kRegInvalidHandle;
    return nullptr;
  }

  RegRoot remoteRoot_ = RegRoot::LocalMachine;
  HKEY remote_ = nullptr;
};

}  // namespace

Registry& MachineRegistry() {
  static Win32Registry registry;
  return registry;
}

}  // namespace orv
