// The monitor's texts that its code names, by number (the "Kestrin" and
// "Cookies" sections of the text table; the defaults are quoted).
#pragma once

#include "core/texttable.h"

namespace orv {

constexpr TextId kTextEventsLogged{TextSection::Kestrin, 1008};         // "Events logged"
constexpr TextId kTextBlocked{TextSection::Kestrin, 1021};              // "(Blocked)"
constexpr TextId kTextAccepted{TextSection::Kestrin, 1022};             // "(Accepted)"
constexpr TextId kTextRegistryModified{TextSection::Kestrin, 1026};     // "Registry modification detected"
constexpr TextId kTextAutostartAttempt{TextSection::Kestrin, 1027};     // "Attempt to alter the autostart section"
constexpr TextId kTextBrowserHijackAttempt{TextSection::Kestrin, 1028}; // "Possible browser hijack attempt"
constexpr TextId kTextRootLabel{TextSection::Kestrin, 1030};            // "Root:"
constexpr TextId kTextKeyLabel{TextSection::Kestrin, 1031};             // "Key:"
constexpr TextId kTextValueLabel{TextSection::Kestrin, 1032};           // "Value:"
constexpr TextId kTextDataLabel{TextSection::Kestrin, 1033};            // "Data:"
constexpr TextId kTextNewDataLabel{TextSection::Kestrin, 1034};         // "New Data:"
constexpr TextId kTextHarmfulProcess{TextSection::Kestrin, 1035};       // "Harmfull process identified"
constexpr TextId kTextFoundInMemory{TextSection::Kestrin, 1036};        // "This object was found active in memory"
constexpr TextId kTextObjectLabel{TextSection::Kestrin, 1037};          // "Object:"
constexpr TextId kTextPathLabel{TextSection::Kestrin, 1038};            // "Path:"
constexpr TextId kTextCategoryLabel{TextSection::Kestrin, 1039};        // "Category:"
constexpr TextId kTextVendorLabel{TextSection::Kestrin, 1040};          // "Vendor:"
constexpr TextId kTextCommentLabel{TextSection::Kestrin, 1041};         // "Comment:"
constexpr TextId kTextRemoveSelectedQuestion{TextSection::Kestrin, 1057}; // "objects will be removed. Continue?"
constexpr TextId kTextExportEvents{TextSection::Kestrin, 1055};         // "Export event-log"
constexpr TextId kTextClearEventsQuestion{TextSection::Kestrin, 1058};  // "Clear Kestrin eventlog?"
constexpr TextId kTextTerminateQuestion{TextSection::Kestrin, 1062};    // "Do you want to terminate Kestrin ?"
constexpr TextId kTextReferenceError{TextSection::Kestrin, 1059};       // "Error opening Kestrin reference-file."
constexpr TextId kTextLogExportedOn{TextSection::Kestrin, 1063};        // "Kestrin Logfile, exported on"
constexpr TextId kTextEventTotal{TextSection::Kestrin, 1064};           // "Total number of events:"
constexpr TextId kTextNotRestored{TextSection::Kestrin, 1073};          // "(Reported, not restored)"
constexpr TextId kTextPausedByScanner{TextSection::Kestrin, 1074};     // "Monitoring paused by Orvane"
constexpr TextId kTextCookieBlocked{TextSection::Cookies, 1000};        // "Tracking cookie blocked."
constexpr TextId kTextCookieName{TextSection::Cookies, 1001};           // "Name:"
constexpr TextId kTextCookieSize{TextSection::Cookies, 1002};           // "Size:"

}  // namespace orv
