/*
 * Reads a zip archive's central directory and extracts its members to memory or to files, with
 * limits on size and inflation. Open reads the end record and builds members_ and locations_ in
 * step, one Location per member; LocateData then checks every local header and data extent, and a
 * failed open leaves no members. ReadMember streams a stored or raw-deflate member through a sink
 * that counts bytes against a size limit and a ratio cap, then checks CRC and size. Extract turns
 * a name into a path, refuses links and writes the file; ExtractAll shares one total budget among
 * the members.
 */
#include "core/zip/zipreader.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "core/zip/zipformat.h"
#include "core/zip/zipnames.h"

namespace orv {

using namespace zipformat;

namespace {

constexpr size_t kChunk = 64 * 1024;

// Reads the source from an offset onwards through one buffer, so that the
// directory's many small records cost few reads.
class SequentialReader {
 public:
  SequentialReader(const ReadableFile& source, uint64_t offset, uint64_t end)
      : source_(source), pos_(offset), end_(end) {}
  // The next `length` bytes; null when they run past the end.
  const unsigned char* Take(size_t length) {
    // The first test keeps end_ - pos_ from wrapping; a length past the end fails before any read.
    if (pos_ > end_ || length > end_ - pos_) return nullptr;
    if (length > buffer_.size() - used_) {
      buffer_.erase(0, used_);
      used_ = 0;
      // Once the consumed bytes are dropped the buffer starts at pos_, so the read goes to pos_ +
      // old. It takes at least a chunk, or the whole shortfall if larger, never past end_: with 10
      // bytes held and a 46-byte header wanted, 64 KiB more are read unless the directory ends
      // sooner.
      const size_t want = static_cast<size_t>(
          std::min<uint64_t>(end_ - pos_ - buffer_.size(), std::max(kChunk, length - buffer_.size())));
      const size_t old = buffer_.size();
      buffer_.resize(old + want);
      if (!source_.ReadAt(pos_ + old, want, &buffer_[old])) return nullptr;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer_.data()) + used_;
    used_ += length;
    pos_ += length;
    return p;
  }

 private:
  const ReadableFile& source_;
  uint64_t pos_;
  uint64_t end_;
  std::string buffer_;  // bytes from pos_ - used_ on
  size_t used_ = 0;
};

// The end-of-directory record in `tail`, the last bytes of the file:
// preferably one whose comment ends exactly at the end of the file (a comment
// may itself hold the signature), else the last one whose comment fits. npos
// when there is none.
size_t FindEndRecord(const std::string& tail) {
  if (tail.size() < kEndRecordSize) return std::string::npos;
  const size_t last = tail.size() - kEndRecordSize;
  const size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  size_t fallback = std::string::npos;
  // Tries every start from the last place a record fits back to 65535 bytes before it; scanning
  // backwards makes the first fallback found the one nearest the end. For a 100-byte tail, a
  // record at 78 with comment length 0 ends at 100 and is taken at once.
  for (size_t pos = last + 1; pos-- > first;) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(tail.data()) + pos;
    if (Le32(p) != kEndRecordSignature) continue;
    const size_t commentEnd = pos + kEndRecordSize + Le16(p + 20);
    if (commentEnd == tail.size()) return pos;
    if (commentEnd < tail.size() && fallback == std::string::npos) fallback = pos;
  }
  return fallback;
}

// Creates `folder` and the folders above it that begin at or after `from`.
bool CreateFolders(FileSystem& fs, const std::string& folder, size_t from) {
  // A folder shorter than `from` lies wholly above the new part: for "D:\out\x.txt" with from 7
  // the parent "D:\out" needs nothing.
  if (folder.size() < from) return true;
  // Each backslash at or after `from` ends one level: "D:\out\a\b" with from 7 creates "D:\out\a"
  // and then the full folder.
  for (size_t pos = folder.find('\\', from); pos != std::string::npos; pos = folder.find('\\', pos + 1))
    if (!fs.CreateFolder(folder.substr(0, pos))) return false;
  return fs.CreateFolder(folder);
}

// True when a folder or file on the way to `path`, from `from` on, is a link.
bool LinkOnTheWay(const FileSystem& fs, const std::string& path, size_t from) {
  // Prefixes ending before `from`, the target folder or the drive root, are not tested, so a link
  // there is followed.
  for (size_t pos = from; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '\\') continue;
    if (pos <= from && pos != path.size()) continue;
    uint32_t attributes = 0;
    if (!fs.GetAttributes(path.substr(0, pos), attributes)) return false;  // nothing further exists
    if (attributes & kAttrReparsePoint) return true;
  }
  return false;
}

}  // namespace

const char* ZipMemberStatusText(ZipMemberStatus status) {
  switch (status) {
    case ZipMemberStatus::kOk: return "extracted";
    case ZipMemberStatus::kTooLarge: return "larger than the size limit";
    case ZipMemberStatus::kCrcMismatch: return "checksum mismatch";
    case ZipMemberStatus::kDamaged: return "damaged";
    case ZipMemberStatus::kEncrypted: return "encrypted";
    case ZipMemberStatus::kUnsupportedMethod: return "unsupported compression method";
    case ZipMemberStatus::kZip64: return "zip64 member not supported";
    case ZipMemberStatus::kUnsafeName: return "unsafe name";
    case ZipMemberStatus::kWriteFailed: return "could not be written";
    case ZipMemberStatus::kRatioTooHigh: return "inflates past the compression-ratio limit";
    case ZipMemberStatus::kLinkInPath: return "would be written through a link";
  }
  return "unknown";
}

bool ZipExtractReport::Complete() const {
  // An early end for any reason, limits included, counts as incomplete; an archive with no members
  // that was not stopped is complete.
  if (cancelled) return false;
  for (const ZipExtracted& m : members)
    if (m.status != ZipMemberStatus::kOk) return false;
  return true;
}

ZipOpenStatus ZipReader::OpenFile(const FileSystem& fs, const std::string& path) {
  std::unique_ptr<ReadableFile> file = fs.OpenForReading(path);
  if (!file) {
    // Swapping in an empty source drops the previous archive, so a failed open never leaves old
    // members readable.
    Open(std::string());
    return ZipOpenStatus::kUnreadable;
  }
  return Open(std::move(file));
}

ZipOpenStatus ZipReader::Open(std::string bytes) { return Open(ReadableBytes(std::move(bytes))); }

ZipOpenStatus ZipReader::Open(std::unique_ptr<ReadableFile> source) {
  source_ = std::move(source);
  members_.clear();
  locations_.clear();
  const ZipOpenStatus status = ReadDirectory();
  if (status != ZipOpenStatus::kOk) {
    members_.clear();
    locations_.clear();
  }
  return status;
}

ZipOpenStatus ZipReader::ReadDirectory() {
  const uint64_t fileSize = source_->Size();
  // The end record lies in the last 22 bytes plus the longest comment; the
  // zip64 locator would stand right before it.
  const uint64_t tailSize =
      std::min<uint64_t>(fileSize, kEndRecordSize + kMaxCommentSize + kZip64LocatorSize);
  // The tail is at most 22 + 65535 + 20 = 65577 bytes; a shorter file is read whole, and an empty
  // one is not read and fails as not an archive.
  const uint64_t tailStart = fileSize - tailSize;
  std::string tail(static_cast<size_t>(tailSize), '\0');
  if (!tail.empty() && !source_->ReadAt(tailStart, tail.size(), &tail[0])) return ZipOpenStatus::kUnreadable;
  const size_t endInTail = FindEndRecord(tail);
  if (endInTail == std::string::npos) return ZipOpenStatus::kNotAnArchive;
  const uint64_t end = tailStart + endInTail;
  const unsigned char* e = reinterpret_cast<const unsigned char*>(tail.data()) + endInTail;
  // A zip64 locator just before the end record means the fields below may hold markers; such
  // archives are refused whole.
  if (endInTail >= kZip64LocatorSize &&
      Le32(e - kZip64LocatorSize) == kZip64LocatorSignature)
    return ZipOpenStatus::kUnsupported;
  const uint16_t disk = Le16(e + 4), directoryDisk = Le16(e + 6);
  const uint16_t entriesHere = Le16(e + 8), entries = Le16(e + 10);
  const uint32_t directorySize = Le32(e + 12), directoryOffset = Le32(e + 16);
  if (disk != 0 || directoryDisk != 0 || entriesHere != entries) return ZipOpenStatus::kUnsupported;
  // Summed in 64 bits so that offset plus size cannot wrap; the directory must end at or before
  // the end record.
  if (uint64_t{directoryOffset} + directorySize > end) return ZipOpenStatus::kDamaged;

  std::vector<ZipMember> members;
  // A forged count cannot reserve more entries than the directory's bytes could hold: 460 bytes
  // allow at most 10 headers of 46.
  members.reserve(std::min<size_t>(entries, directorySize / kCentralHeaderSize));
  std::vector<Location> locations;
  locations.reserve(members.capacity());
  SequentialReader directory(*source_, directoryOffset, uint64_t{directoryOffset} + directorySize);
  for (uint32_t i = 0; i < entries; ++i) {
    const unsigned char* c = directory.Take(kCentralHeaderSize);
    if (c == nullptr || Le32(c) != kCentralHeaderSignature) return ZipOpenStatus::kDamaged;
    const size_t nameLength = Le16(c + 28), extraLength = Le16(c + 30), commentLength = Le16(c + 32);
    ZipMember m;
    m.madeBy = Le16(c + 4);
    m.externalAttributes = Le32(c + 38);
    m.flags = Le16(c + 8);
    m.method = Le16(c + 10);
    m.dosTime = Le16(c + 12);
    m.dosDate = Le16(c + 14);
    m.crc32 = Le32(c + 16);
    m.compressedSize = Le32(c + 20);
    m.size = Le32(c + 24);
    Location where;
    where.localOffset = Le32(c + 42);
    // Each Take may move the buffer: the name is copied before the next one.
    const unsigned char* name = directory.Take(nameLength);
    if (name == nullptr) return ZipOpenStatus::kDamaged;
    m.name.assign(reinterpret_cast<const char*>(name), nameLength);
    if (directory.Take(extraLength + commentLength) == nullptr) return ZipOpenStatus::kDamaged;
    m.folder = !m.name.empty() && (m.name.back() == '/' || m.name.back() == '\\');
    // Only the first problem found is kept: zip64 markers before encryption before method. Such
    // members are still listed, so extraction can report them.
    if (m.compressedSize == kZip64Marker32 || m.size == kZip64Marker32 ||
        where.localOffset == kZip64Marker32)
      where.status = ZipMemberStatus::kZip64;
    else if (m.flags & (kFlagEncrypted | kFlagStrongEncryption))
      where.status = ZipMemberStatus::kEncrypted;
    else if (m.method != kMethodStored && m.method != kMethodDeflated)
      where.status = ZipMemberStatus::kUnsupportedMethod;
    members.push_back(std::move(m));
    locations.push_back(where);
  }
  members_ = std::move(members);
  locations_ = std::move(locations);
  // Local headers are read only after every central entry parsed, with the directory's start as
  // the end of member data.
  LocateData(directoryOffset);
  return ZipOpenStatus::kOk;
}

// Finds each member's data behind its local header. Data that runs into the
// directory or into another member's records marks the member damaged: sound
// archives never share data, and archives that do are built to make a few
// bytes inflate again and again.
void ZipReader::LocateData(uint64_t directoryStart) {
  for (size_t i = 0; i < members_.size(); ++i) {
    Location& where = locations_[i];
    if (where.status == ZipMemberStatus::kZip64) continue;
    const uint64_t offset = where.localOffset;
    unsigned char l[kLocalHeaderSize];
    // The header must lie wholly before the directory; otherwise, or when unreadable, the member
    // is damaged with no data extent.
    if (offset + kLocalHeaderSize > directoryStart ||
        !source_->ReadAt(offset, kLocalHeaderSize, reinterpret_cast<char*>(l))) {
      where.status = ZipMemberStatus::kDamaged;
      continue;
    }
    // The local name and extra lengths (offsets 26 and 28) may differ from the central ones, so
    // the data start comes from this header.
    const uint64_t dataStart = offset + kLocalHeaderSize + Le16(l + 26) + Le16(l + 28);
    where.dataStart = dataStart;
    where.dataEnd = dataStart + members_[i].compressedSize;
    // Encrypted and unsupported members keep their status but have their extent set above, so they
    // still take part in the overlap test below.
    if (where.status != ZipMemberStatus::kOk) continue;
    if (Le32(l) != kLocalHeaderSignature || Le16(l + 8) != members_[i].method ||
        where.dataEnd > directoryStart)
      where.status = ZipMemberStatus::kDamaged;
    else if (Le16(l + 6) & (kFlagEncrypted | kFlagStrongEncryption))
      where.status = ZipMemberStatus::kEncrypted;
  }
  std::vector<size_t> order;
  for (size_t i = 0; i < members_.size(); ++i)
    if (locations_[i].dataEnd != 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return locations_[a].localOffset < locations_[b].localOffset;
  });
  size_t reach = 0;  // the member whose data reaches furthest so far
  for (size_t k = 1; k < order.size(); ++k) {
    Location& after = locations_[order[k]];
    // Data of the furthest-reaching earlier member running past the next member's header marks
    // both damaged: with A's header at 0 and data to 500, B at 100 is damaged along with A, while
    // C at 600 is not.
    if (locations_[order[reach]].dataEnd > after.localOffset) {
      locations_[order[reach]].status = ZipMemberStatus::kDamaged;
      after.status = ZipMemberStatus::kDamaged;
    }
    // Keeping the furthest reach, not just the previous member's, also catches a member lying
    // inside a long one two or more places back.
    if (after.dataEnd > locations_[order[reach]].dataEnd) reach = k;
  }
}

ZipMemberStatus ZipReader::ReadMember(size_t index, uint64_t limit, uint64_t ratioLimit,
                                      const ZipSink& sink, uint64_t& size) const {
  size = 0;
  if (index >= members_.size()) return ZipMemberStatus::kDamaged;
  const ZipMember& m = members_[index];
  const Location& where = locations_[index];
  // Statuses found at open are reported without reading anything.
  if (where.status != ZipMemberStatus::kOk) return where.status;
  // A stored member's size is its compressed size, so it can be refused before reading.
  if (m.method == kMethodStored && m.compressedSize > limit) return ZipMemberStatus::kTooLarge;
  const bool deflated = m.method == kMethodDeflated;
  uint64_t ratioCap = UINT64_MAX;
  // The cap is ratioLimit times the compressed size, at least kRatioFloor; a ratio limit of 0, or
  // a product that would overflow 64 bits, leaves it unlimited. With limit 100 and 1000 compressed
  // bytes, inflating past 100000 bytes fails unless the floor is higher.
  if (ratioLimit != 0 && ratioLimit <= UINT64_MAX / (uint64_t{m.compressedSize} + 1))
    ratioCap = std::max<uint64_t>(ZipExtractOptions::kRatioFloor, ratioLimit * m.compressedSize);

  z_stream stream{};
  // Negative window bits select raw deflate, without the zlib header and trailer, as zip members
  // store it.
  if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  struct End {
    z_stream* s;
    ~End() {
      if (s) inflateEnd(s);
    }
  } end{deflated ? &stream : nullptr};

  std::string in(static_cast<size_t>(std::min<uint64_t>(kChunk, m.compressedSize)), '\0');
  std::string out(deflated ? kChunk : 0, '\0');
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t read = 0;
  // An empty stored member has nothing to read and goes straight to the CRC and size checks.
  bool finished = !deflated && m.compressedSize == 0;
  // Hands a piece on, unless it passes a limit.
  auto deliver = [&](const char* data, size_t length) -> ZipMemberStatus {
    // limit - min(limit, size) is the allowance left, without wrapping; exceeding it sets size to
    // limit + 1 to show the limit was passed: limit 100, size 90 and a 20-byte piece give
    // kTooLarge and size 101.
    if (length > limit - std::min(limit, size)) {
      size = limit + 1;
      return ZipMemberStatus::kTooLarge;
    }
    size += length;
    if (size > ratioCap) return ZipMemberStatus::kRatioTooHigh;
    // The CRC takes every delivered byte before the sink sees it; empty pieces, which inflate can
    // produce, are not passed on.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length));
    if (length != 0 && !sink(data, length)) return ZipMemberStatus::kWriteFailed;
    return ZipMemberStatus::kOk;
  };
  while (!finished) {
    if (read == m.compressedSize) return ZipMemberStatus::kDamaged;  // the stream did not end
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(kChunk, m.compressedSize - read));
    if (!source_->ReadAt(where.dataStart + read, piece, &in[0])) return ZipMemberStatus::kDamaged;
    read += piece;
    if (!deflated) {
      const ZipMemberStatus status = deliver(in.data(), piece);
      if (status != ZipMemberStatus::kOk) return status;
      finished = read == m.compressedSize;
      continue;
    }
    stream.next_in = reinterpret_cast<Bytef*>(&in[0]);
    stream.avail_in = static_cast<uInt>(piece);
    // Inflates until the output buffer is left with room and all input is taken, so output held
    // inside zlib is drained before the next read.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
      stream.avail_out = static_cast<uInt>(out.size());
      const int result = inflate(&stream, Z_NO_FLUSH);
      if (result == Z_MEM_ERROR) throw std::bad_alloc();
      const ZipMemberStatus status = deliver(out.data(), out.size() - stream.avail_out);
      if (status != ZipMemberStatus::kOk) return status;
      if (result == Z_STREAM_END) {
        finished = true;
        break;
      }
      // Z_BUF_ERROR: no progress possible until more input comes.
      if (result != Z_OK && result != Z_BUF_ERROR) return ZipMemberStatus::kDamaged;
    } while (stream.avail_out == 0 || stream.avail_in != 0);
  }
  if (crc != m.crc32) return ZipMemberStatus::kCrcMismatch;
  if (size != m.size) return ZipMemberStatus::kDamaged;
  return ZipMemberStatus::kOk;
}

ZipMemberStatus ZipReader::ExtractToMemory(size_t index, uint64_t limit, std::string& data) const {
  data.clear();
  std::string out;
  uint64_t size = 0;
  // A ratio limit of 0 turns the ratio cap off for reads into memory; only `limit` bounds them.
  const ZipMemberStatus status = ReadMember(
      index, limit, 0,
      [&out](const char* piece, size_t length) {
        out.append(piece, length);
        return true;
      },
      size);
  // `data` is replaced only on success and stays empty on failure, since it was cleared above.
  if (status == ZipMemberStatus::kOk) data.swap(out);
  return status;
}

ZipExtracted ZipReader::ExtractMember(size_t index, FileSystem& fs, const std::string& folder,
                                      const ZipExtractOptions& options) const {
  // A single member gets the smaller of the member and total limits, as if it were the first of
  // ExtractAll.
  return Extract(index, fs, folder, options, std::min(options.memberLimit, options.totalLimit));
}

ZipExtracted ZipReader::Extract(size_t index, FileSystem& fs, const std::string& folder,
                                const ZipExtractOptions& options, uint64_t limit) const {
  ZipExtracted result;
  result.index = index;
  if (index >= members_.size()) {
    result.status = ZipMemberStatus::kDamaged;
    return result;
  }
  const ZipMember& m = members_[index];
  std::string path;
  size_t firstNew = 0;  // where the folders that may need creating begin
  if (options.paths == ZipPaths::kFullPaths) {
    if (!FullMemberPath(m.name, path)) {
      result.status = ZipMemberStatus::kUnsafeName;
      return result;
    }
    firstNew = 3;  // below the drive's root
  } else {
    std::string relative;
    if (!SafeRelativeMemberPath(m.name, relative)) {
      result.status = ZipMemberStatus::kUnsafeName;
      return result;
    }
    std::string base = folder;
    while (base.size() > 1 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    path = base + "\\" + relative;
    firstNew = base.size() + 1;
  }
  result.path = path;
  // Folder members have no data, so a damaged or encrypted entry for one is still created as a
  // folder.
  if (!m.folder && locations_[index].status != ZipMemberStatus::kOk) {
    result.status = locations_[index].status;
    return result;
  }
  // Below the target folder nothing is written through a link that was
  // there before: it could lead anywhere. (Full paths are the machine's own
  // folders, links included; the file system guards those.)
  if (options.paths == ZipPaths::kInsideFolder && LinkOnTheWay(fs, path, firstNew)) {
    result.status = ZipMemberStatus::kLinkInPath;
    return result;
  }
  // In full-path mode only the levels below the drive root are created; inside mode first makes
  // the target folder itself.
  bool ok = options.paths == ZipPaths::kFullPaths || fs.CreateFolder(folder);
  // A folder member creates its own path, a file its parent: "D:\out\x.txt" needs no new level at
  // all.
  ok = ok && CreateFolders(fs, m.folder ? path : path.substr(0, path.rfind('\\')), firstNew);
  if (!ok) {
    result.status = ZipMemberStatus::kWriteFailed;
    return result;
  }
  if (m.folder) return result;
  std::unique_ptr<FileWriter> writer = fs.CreateWriter(path, false);
  if (!writer) {
    result.status = ZipMemberStatus::kWriteFailed;
    return result;
  }
  result.status = ReadMember(
      index, limit, options.ratioLimit,
      [&writer](const char* data, size_t length) { return writer->Write(data, length); }, result.size);
  // The writer is committed only after a full read with matching CRC and size.
  if (result.status == ZipMemberStatus::kOk && !writer->Commit())
    result.status = ZipMemberStatus::kWriteFailed;
  return result;
}

ZipExtractReport ZipReader::ExtractAll(FileSystem& fs, const std::string& folder,
                                       const ZipExtractOptions& options) const {
  ZipExtractReport report;
  uint64_t remaining = options.totalLimit;
  for (size_t i = 0; i < members_.size(); ++i) {
    // The stop request is checked before each member, so one already being extracted runs to its
    // end.
    if (options.stopRequested && options.stopRequested()) {
      report.ended = ZipExtractEnd::kCancelled;
      break;
    }
    const uint64_t limit = std::min(options.memberLimit, remaining);
    report.members.push_back(Extract(i, fs, folder, options, limit));
    const ZipExtracted& last = report.members.back();
    // A member past the ratio cap ends the whole extraction, not only that member.
    if (last.status == ZipMemberStatus::kRatioTooHigh) {
      report.ended = ZipExtractEnd::kRatioLimit;
      break;
    }
    // kTooLarge with a limit below memberLimit means the total budget cut it off: with memberLimit
    // 10 MB and totalLimit 25 MB, a third 8 MB member after two of 10 MB gets a 5 MB limit and
    // ends the run.
    if (last.status == ZipMemberStatus::kTooLarge && limit < options.memberLimit) {
      report.ended = ZipExtractEnd::kTotalLimit;
      break;
    }
    // Bytes of failed members count too, and size may be limit + 1, hence the min to keep
    // remaining from wrapping.
    remaining -= std::min(remaining, last.size);
  }
  // Any early end, limits included, marks the report cancelled; members after the stop are not
  // listed.
  report.cancelled = report.ended != ZipExtractEnd::kNone;
  return report;
}

}  // namespace orv
