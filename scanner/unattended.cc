/*
 * An unattended run's answers to the prompt: every message and list question is declined, the
 * archive name is empty, and log windows are dropped.
 */
#include "scanner/unattended.h"

namespace orv {

bool UnattendedHost::ShowMessage(MessageKind, const std::string&) { return false; }

std::string UnattendedHost::AskArchiveName() { return std::string(); }

bool UnattendedHost::ConfirmList(const std::string&, const std::vector<std::string>&) { return false; }

void UnattendedHost::ShowLog(const std::string&, const std::string&, const std::vector<std::string>&) {}

}  // namespace orv
