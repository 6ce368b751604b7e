// Reads zip archives: the directory, and members extracted to memory or into
// a folder. Stored and deflated members are read; encrypted members, zip64
// records and archives spanning several disks are refused.
//
// The archive is outside input. Nothing is read outside its bytes; a member's
// size is what its data inflates to, never what a header claims, and inflating
// stops as soon as a member passes the caller's size limit; member names pass
// the rules of zipnames.h before anything is written, and nothing is written
// through a link below the target folder.
//
// An archive is read through its directory with reads at offsets, a piece at
// a time: however large the archive or its members, the reader holds the
// directory and one buffer of each kind, never the whole archive or a whole
// member (unless the caller asks for one in memory).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace orv {

enum class ZipOpenStatus {
  kOk,
  kUnreadable,    // the file could not be read
  kNotAnArchive,  // no end-of-directory record
  kDamaged,       // the directory lies outside the file or is cut short
  kUnsupported,   // zip64 or spanning several disks
};

enum class ZipMemberStatus {
  kOk,
  kTooLarge,           // the data inflated past the size limit; nothing kept
  kCrcMismatch,        // the data does not match the recorded checksum
  kDamaged,            // bad local header, data outside the archive or overlapping
                       // another member, a broken deflate stream, a wrong size
  kEncrypted,
  kUnsupportedMethod,  // neither stored nor deflated
  kZip64,              // sizes or offset deferred to a zip64 record
  kUnsafeName,         // the name would lead outside the target (zipnames.h)
  kWriteFailed,        // a folder could not be created or the file not written
  kRatioTooHigh,       // the data inflated past the compression-ratio limit
  kLinkInPath,         // a folder on the way below the target is a link
};

// A short English description ("checksum mismatch"), for messages.
const char* ZipMemberStatusText(ZipMemberStatus status);

// One member as the central directory describes it.
struct ZipMember {
  std::string name;         // as stored, bytes unchanged
  uint16_t method = 0;
  uint16_t flags = 0;
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;        // as declared; extraction measures the real size
  uint16_t dosTime = 0;
  uint16_t dosDate = 0;
  bool folder = false;      // the name ends with a slash or backslash
  uint16_t madeBy = 0;      // high byte: the system that made it (0 MS-DOS/FAT)
  uint32_t externalAttributes = 0;  // low byte: MS-DOS attributes when made on FAT
};

enum class ZipPaths {
  kInsideFolder,  // below the target folder, by SafeRelativeMemberPath
  kFullPaths,     // to the stored full path with its drive, by FullMemberPath;
                  // for restoring archives written with full paths only
};

struct ZipExtractOptions {
  explicit ZipExtractOptions(uint64_t memberLimit) : memberLimit(memberLimit) {}
  // A member whose data passes this many bytes is cut off and not written.
  uint64_t memberLimit;
  // All members together: the member whose data passes it is cut off and
  // not written, and the extraction ends there.
  uint64_t totalLimit = UINT64_MAX;
  // A member whose data passes both kRatioFloor bytes and this many times its
  // compressed size is cut off and not written, and the extraction ends
  // there: only a member built to be a bomb shrinks that well. 0: no limit.
  uint64_t ratioLimit = 0;
  static constexpr uint64_t kRatioFloor = 1 << 20;
  ZipPaths paths = ZipPaths::kInsideFolder;
  // Asked before each member; true cancels the rest of the extraction.
  std::function<bool()> stopRequested;
};

struct ZipExtracted {
  size_t index = 0;     // in Members()
  std::string path;     // where it was (or would have been) written; empty for a refused name
  ZipMemberStatus status = ZipMemberStatus::kOk;
  uint64_t size = 0;    // bytes inflated
};

// Why an extraction ended before the last member.
enum class ZipExtractEnd {
  kNone,
  kCancelled,   // the caller asked for it
  kTotalLimit,  // the members together passed the total limit
  kRatioLimit,  // a member passed the compression-ratio limit
};

struct ZipExtractReport {
  std::vector<ZipExtracted> members;  // in directory order, up to the end
  bool cancelled = false;             // ended before the last member, for any reason
  ZipExtractEnd ended = ZipExtractEnd::kNone;
  // True when every member was written and nothing was cancelled.
  bool Complete() const;
};

class ZipReader {
 public:
  // Reads the directory of the archive held in `bytes`; the reader keeps them.
  // On failure the reader holds no members.
  ZipOpenStatus Open(std::string bytes);
  // The same for an archive read at offsets from `source`, which the reader keeps.
  ZipOpenStatus Open(std::unique_ptr<ReadableFile> source);
  // The archive file at `path`, read a piece at a time.
  ZipOpenStatus OpenFile(const FileSystem& fs, const std::string& path);

  const std::vector<ZipMember>& Members() const { return members_; }

  // The data of member `index`, at most `limit` bytes. On any status but kOk
  // `data` is left empty.
  ZipMemberStatus ExtractToMemory(size_t index, uint64_t limit, std::string& data) const;

  // Hands the data of member `index` to `sink` a piece at a time, stopping
  // with kTooLarge past `limit` bytes, with kRatioTooHigh past `ratioLimit`
  // (as in ZipExtractOptions; 0 for none) and with kWriteFailed when `sink`
  // returns false. `size` is the number of bytes inflated. The checksum and
  // the size are checked at the end: on any status but kOk, what `sink` got
  // is not the member.
  using ZipSink = std::function<bool(const char* data, size_t length)>;
  ZipMemberStatus ReadMember(size_t index, uint64_t limit, uint64_t ratioLimit, const ZipSink& sink,
                             uint64_t& size) const;

  // Writes member `index` below `folder` (or to its stored full path),
  // creating the folders on the way. `folder` is not used for full paths.
  ZipExtracted ExtractMember(size_t index, FileSystem& fs, const std::string& folder,
                             const ZipExtractOptions& options) const;
  // Every member in directory order, each with its own status.
  ZipExtractReport ExtractAll(FileSystem& fs, const std::string& folder,
                              const ZipExtractOptions& options) const;

 private:
  struct Location {
    ZipMemberStatus status = ZipMemberStatus::kOk;  // kOk when the data can be read
    uint64_t localOffset = 0;
    uint64_t dataStart = 0;
    uint64_t dataEnd = 0;
  };
  ZipExtracted Extract(size_t index, FileSystem& fs, const std::string& folder,
                       const ZipExtractOptions& options, uint64_t limit) const;
  ZipOpenStatus ReadDirectory();
  void LocateData(uint64_t directoryStart);

  std::unique_ptr<ReadableFile> source_;
  std::vector<ZipMember> members_;
  std::vector<Location> locations_;
};

}  // namespace orv
