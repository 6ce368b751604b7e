#include "core/zip/zipreader.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "core/zip/zipformat.h"
#include "core/zip/zipnames.h"

namespace orv {

using namespace zipformat;

namespace {

const unsigned char* At(const std::string& bytes, uint64_t offset) {
  return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
}

bool Fits(const std::string& bytes, uint64_t offset, uint64_t length) {
  return offset <= bytes.size() && length <= bytes.size() - offset;
}

// The end-of-directory record: preferably one whose comment ends exactly at
// the end of the file (a comment may itself hold the signature), else the last
// one whose comment fits. npos when there is none.
size_t FindEndRecord(const std::string& bytes) {
  if (bytes.size() < kEndRecordSize) return std::string::npos;
  const size_t last = bytes.size() - kEndRecordSize;
  const size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  size_t fallback = std::string::npos;
  for (size_t pos = last + 1; pos-- > first;) {
    const unsigned char* p = At(bytes, pos);
    if (Le32(p) != kEndRecordSignature) continue;
    const size_t commentEnd = pos + kEndRecordSize + Le16(p + 20);
    if (commentEnd == bytes.size()) return pos;
    if (commentEnd < bytes.size() && fallback == std::string::npos) fallback = pos;
  }
  return fallback;
}

// Inflates raw deflate data into `out`, stopping once it passes `limit`.
ZipMemberStatus Inflate(const unsigned char* in, uint32_t inSize, uint64_t limit,
                        std::string& out) {
  constexpr size_t kChunk = 64 * 1024;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = inSize;
  ZipMemberStatus status = ZipMemberStatus::kOk;
  for (;;) {
    // Room for at most one byte past the limit: enough to know it was passed.
    const uint64_t allowed = limit - std::min<uint64_t>(limit, out.size());
    const size_t room = static_cast<size_t>(std::min<uint64_t>(kChunk, allowed + 1));
    const size_t old = out.size();
    out.resize(old + room);
    stream.next_out = reinterpret_cast<Bytef*>(&out[old]);
    stream.avail_out = static_cast<uInt>(room);
    const int result = inflate(&stream, Z_NO_FLUSH);
    out.resize(old + room - stream.avail_out);
    if (out.size() > limit) {
      status = ZipMemberStatus::kTooLarge;
      break;
    }
    if (result == Z_STREAM_END) break;
    if (result == Z_MEM_ERROR) {
      inflateEnd(&stream);
      throw std::bad_alloc();
    }
    // Z_BUF_ERROR here means the input ended before the stream did.
    if (result != Z_OK) {
      status = ZipMemberStatus::kDamaged;
      break;
    }
  }
  inflateEnd(&stream);
  return status;
}

// Creates `folder` and the folders above it that begin at or after `from`.
bool CreateFolders(FileSystem& fs, const std::string& folder, size_t from) {
  if (folder.size() < from) return true;
  for (size_t pos = folder.find('\\', from); pos != std::string::npos; pos = folder.find('\\', pos + 1))
    if (!fs.CreateFolder(folder.substr(0, pos))) return false;
  return fs.CreateFolder(folder);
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
  }
  return "unknown";
}

bool ZipExtractReport::Complete() const {
  if (cancelled) return false;
  for (const ZipExtracted& m : members)
    if (m.status != ZipMemberStatus::kOk) return false;
  return true;
}

ZipOpenStatus ZipReader::OpenFile(const FileSystem& fs, const std::string& path) {
  std::string bytes;
  const bool read = fs.ReadWholeFile(path, bytes);
  const ZipOpenStatus status = Open(std::move(bytes));
  return read ? status : ZipOpenStatus::kUnreadable;
}

ZipOpenStatus ZipReader::Open(std::string bytes) {
  bytes_ = std::move(bytes);
  members_.clear();
  locations_.clear();
  const size_t end = FindEndRecord(bytes_);
  if (end == std::string::npos) return ZipOpenStatus::kNotAnArchive;
  const unsigned char* e = At(bytes_, end);
  if (end >= kZip64LocatorSize && Le32(At(bytes_, end - kZip64LocatorSize)) == kZip64LocatorSignature)
    return ZipOpenStatus::kUnsupported;
  const uint16_t disk = Le16(e + 4), directoryDisk = Le16(e + 6);
  const uint16_t entriesHere = Le16(e + 8), entries = Le16(e + 10);
  const uint32_t directorySize = Le32(e + 12), directoryOffset = Le32(e + 16);
  if (disk != 0 || directoryDisk != 0 || entriesHere != entries) return ZipOpenStatus::kUnsupported;
  if (uint64_t{directoryOffset} + directorySize > end) return ZipOpenStatus::kDamaged;

  std::vector<ZipMember> members;
  members.reserve(std::min<size_t>(entries, directorySize / kCentralHeaderSize));
  std::vector<Location> locations;
  uint64_t pos = directoryOffset;
  const uint64_t directoryEnd = uint64_t{directoryOffset} + directorySize;
  for (uint32_t i = 0; i < entries; ++i) {
    if (pos + kCentralHeaderSize > directoryEnd) return ZipOpenStatus::kDamaged;
    const unsigned char* c = At(bytes_, pos);
    if (Le32(c) != kCentralHeaderSignature) return ZipOpenStatus::kDamaged;
    const uint64_t nameLength = Le16(c + 28), extraLength = Le16(c + 30),
                   commentLength = Le16(c + 32);
    const uint64_t recordSize = kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (pos + recordSize > directoryEnd) return ZipOpenStatus::kDamaged;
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
    m.name.assign(reinterpret_cast<const char*>(c + kCentralHeaderSize), nameLength);
    m.folder = !m.name.empty() && (m.name.back() == '/' || m.name.back() == '\\');
    Location where;
    where.localOffset = Le32(c + 42);
    if (m.compressedSize == kZip64Marker32 || m.size == kZip64Marker32 ||
        where.localOffset == kZip64Marker32)
      where.status = ZipMemberStatus::kZip64;
    else if (m.flags & (kFlagEncrypted | kFlagStrongEncryption))
      where.status = ZipMemberStatus::kEncrypted;
    else if (m.method != kMethodStored && m.method != kMethodDeflated)
      where.status = ZipMemberStatus::kUnsupportedMethod;
    members.push_back(std::move(m));
    locations.push_back(where);
    pos += recordSize;
  }
  members_ = std::move(members);
  locations_ = std::move(locations);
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
    if (offset + kLocalHeaderSize > directoryStart) {
      where.status = ZipMemberStatus::kDamaged;
      continue;
    }
    const unsigned char* l = At(bytes_, offset);
    const uint64_t dataStart = offset + kLocalHeaderSize + Le16(l + 26) + Le16(l + 28);
    where.dataStart = dataStart;
    where.dataEnd = dataStart + members_[i].compressedSize;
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
    if (locations_[order[reach]].dataEnd > after.localOffset) {
      locations_[order[reach]].status = ZipMemberStatus::kDamaged;
      after.status = ZipMemberStatus::kDamaged;
    }
    if (after.dataEnd > locations_[order[reach]].dataEnd) reach = k;
  }
}

ZipMemberStatus ZipReader::ExtractToMemory(size_t index, uint64_t limit, std::string& data) const {
  data.clear();
  if (index >= members_.size()) return ZipMemberStatus::kDamaged;
  const ZipMember& m = members_[index];
  const Location& where = locations_[index];
  if (where.status != ZipMemberStatus::kOk) return where.status;
  if (!Fits(bytes_, where.dataStart, m.compressedSize)) return ZipMemberStatus::kDamaged;
  const unsigned char* in = At(bytes_, where.dataStart);
  std::string out;
  ZipMemberStatus status = ZipMemberStatus::kOk;
  if (m.method == kMethodStored) {
    if (m.compressedSize > limit)
      status = ZipMemberStatus::kTooLarge;
    else
      out.assign(reinterpret_cast<const char*>(in), m.compressedSize);
  } else {
    status = Inflate(in, m.compressedSize, limit, out);
  }
  if (status != ZipMemberStatus::kOk) return status;
  uLong crc = crc32(0L, Z_NULL, 0);
  for (size_t done = 0; done < out.size();) {
    const uInt step = static_cast<uInt>(std::min<size_t>(out.size() - done, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + done), step);
    done += step;
  }
  if (crc != m.crc32) return ZipMemberStatus::kCrcMismatch;
  if (out.size() != m.size) return ZipMemberStatus::kDamaged;
  data.swap(out);
  return ZipMemberStatus::kOk;
}

ZipExtracted ZipReader::ExtractMember(size_t index, FileSystem& fs, const std::string& folder,
                                      const ZipExtractOptions& options) const {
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
  std::string data;
  if (!m.folder) {
    result.status = ExtractToMemory(index, limit, data);
    result.size = data.size();
    if (result.status != ZipMemberStatus::kOk) return result;
  }
  bool ok = options.paths == ZipPaths::kFullPaths || fs.CreateFolder(folder);
  ok = ok && CreateFolders(fs, m.folder ? path : path.substr(0, path.rfind('\\')), firstNew);
  if (ok && !m.folder) ok = fs.ReplaceFile(path, data);
  if (!ok) result.status = ZipMemberStatus::kWriteFailed;
  return result;
}

ZipExtractReport ZipReader::ExtractAll(FileSystem& fs, const std::string& folder,
                                       const ZipExtractOptions& options) const {
  ZipExtractReport report;
  uint64_t remaining = options.totalLimit;
  for (size_t i = 0; i < members_.size(); ++i) {
    if (options.stopRequested && options.stopRequested()) {
      report.cancelled = true;
      break;
    }
    report.members.push_back(Extract(i, fs, folder, options, std::min(options.memberLimit, remaining)));
    remaining -= std::min(remaining, report.members.back().size);
  }
  return report;
}

}  // namespace orv
