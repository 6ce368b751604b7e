/*
 * Reads the Winsock protocol catalog through WSCEnumProtocols and WSCGetProviderPath. Both are
 * looked up in ws2_32, loaded from the system folder when the shared catalog is first built and
 * never freed. If either lookup fails, its method returns false. Protocols asks for the buffer
 * size, fills the buffer, then turns each entry's wide name into ANSI text and copies its provider
 * GUID bytes. ProviderPath reads one provider's registered path into a fixed buffer. Narrow does
 * the bounded wide-to-ANSI conversion for both.
 */
#include <winsock2.h>
#include <windows.h>
#include <ws2spi.h>

#include <string>
#include <vector>

#include "platform/win32/systemlibrary.h"
#include "platform/winsock.h"

namespace orv {

namespace {

using EnumProtocolsFn = int(WSAAPI*)(LPINT, LPWSAPROTOCOL_INFOW, LPDWORD, LPINT);
using ProviderPathFn = int(WSAAPI*)(LPGUID, LPWSTR, LPINT, LPINT);

std::string Narrow(const wchar_t* text, size_t maxChars) {
  size_t length = 0;
  while (length < maxChars && text[length] != 0) ++length;
  if (length == 0) return std::string();
  // A first call without a buffer measures the converted size; a size of zero gives an empty
  // string.
  const int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &out[0], size, nullptr, nullptr);
  return out;
}

// ws2_32 is loaded when first needed, so a system without it reads nothing.
class MachineCatalog : public WinsockCatalog {
 public:
  MachineCatalog() {
    // From the system folder, never through the search order.
    module_ = LoadSystemLibrary("ws2_32.dll");
    if (module_ != nullptr) {
      enum_ = reinterpret_cast<EnumProtocolsFn>(reinterpret_cast<void*>(GetProcAddress(module_, "WSCEnumProtocols")));
      path_ = reinterpret_cast<ProviderPathFn>(reinterpret_cast<void*>(GetProcAddress(module_, "WSCGetProviderPath")));
    }
  }

  bool Protocols(std::vector<WinsockProtocol>& entries) override {
    entries.clear();
    if (enum_ == nullptr) return false;
    DWORD size = 0;
    int error = 0;
    // With no buffer, the call fails but stores the number of bytes needed in size.
    enum_(nullptr, nullptr, &size, &error);
    if (size == 0) return false;
    // One entry more than the size needs; for example, room for three entries gives four.
    const size_t count = size / sizeof(WSAPROTOCOL_INFOW) + 1;
    std::vector<WSAPROTOCOL_INFOW> buffer(count);
    DWORD bytes = static_cast<DWORD>(count * sizeof(WSAPROTOCOL_INFOW));
    const int found = enum_(nullptr, buffer.data(), &bytes, &error);
    if (found == SOCKET_ERROR || found < 0) return false;
    // The loop is bounded by the buffer count even if the call reports more entries.
    for (int i = 0; i < found && static_cast<size_t>(i) < count; ++i) {
      WinsockProtocol entry;
      entry.name = Narrow(buffer[static_cast<size_t>(i)].szProtocol, WSAPROTOCOL_LEN);
      const GUID& id = buffer[static_cast<size_t>(i)].ProviderId;
      static_assert(sizeof(GUID) == 16, "GUID size");
      memcpy(entry.provider.data(), &id, 16);
      entries.push_back(entry);
    }
    return true;
  }

  bool ProviderPath(const ProviderId& provider, std::string& path) override {
    if (path_ == nullptr) return false;
    GUID id;
    memcpy(&id, provider.data(), 16);
    wchar_t buffer[260] = {0};
    // One less than the buffer, so the zero written after the call always fits.
    int length = 259;
    int error = 0;
    if (path_(&id, buffer, &length, &error) != 0) return false;
    buffer[259] = 0;
    path = Narrow(buffer, 259);
    return true;
  }

 private:
  HMODULE module_ = nullptr;
  EnumProtocolsFn enum_ = nullptr;
  ProviderPathFn path_ = nullptr;
};

}  // namespace

WinsockCatalog& MachineWinsockCatalog() {
  static MachineCatalog catalog;
  return catalog;
}

}  // namespace orv
