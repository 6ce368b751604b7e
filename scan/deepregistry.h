// The deep registry scan: the places where the browser and Windows load
// foreign code or take addresses from, judged against the site list and the
// file targets of the reference file.
#pragma once

#include <functional>
#include <string>

#include "platform/registry.h"
#include "platform/winsock.h"
#include "scan/fileid.h"
#include "scan/session.h"

namespace orv {

struct DeepRegistryEnv {
  Registry& registry;
  FileIdentifier& files;
  // The path normalisation and file test of the path variables.
  std::function<std::string(const std::string&)> resolvePath;
  std::function<bool(const std::string&)> pathFileExists;
  WinsockCatalog* catalog = nullptr;  // null: the Winsock checks find nothing
};

void DeepRegistryScan(ScanSession& session, DeepRegistryEnv& env);

// The browser defaults written back when a hijacked value is removed.
struct BrowserDefault {
  int root;  // 1 current user, 2 local machine, 3 users (".Default\" keys)
  std::string key;
  std::string valueName;  // empty: the default value
  std::string defaultText;
};
// The rows in the order they are checked: current user, local machine, users.
const std::vector<BrowserDefault>& BrowserDefaultTable();

}  // namespace orv
