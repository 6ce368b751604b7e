// The product's names as they appear in logs, reports and captions.
#pragma once

namespace orv {

constexpr const char* kMakerName = "Brennic";
constexpr const char* kProductName = "Orvane";
constexpr int kMajorVersion = 6;
constexpr const char* kBuildNumber = "6.181";

}  // namespace orv
