/*
 * Builds a zip archive in memory by appending each member's local header and data to one buffer
 * and its central directory record to another. Bytes joins the two buffers and appends the
 * end-of-directory record. The Add variants check the name against zipnames.h and pass a
 * normalized name to AddMember. AddMember deflates the data, keeps whichever form is smaller, and
 * refuses anything that would need zip64 fields. One lambda writes the header fields the two
 * records share, so their copies cannot disagree.
 */
#include "core/zip/zipwriter.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "core/zip/zipformat.h"
#include "core/zip/zipnames.h"

namespace orv {

using namespace zipformat;

namespace {

constexpr uint16_t kVersionStored = 10;    // 1.0
constexpr uint16_t kVersionDeflated = 20;  // 2.0: deflate and folders
constexpr uint16_t kMadeOnFat = 0x0000;    // host system in the high byte

struct DosStamp {
  uint16_t time = 0;
  uint16_t date = (1 << 5) | 1;  // 1980-01-01
};

// Out-of-range fields give the default stamp. Example: 2024-03-15 14:30:27 packs the date as (44
// << 9) | (3 << 5) | 15 = 22639 and the time as (14 << 11) | (30 << 5) | 13 = 29645; seconds are
// halved, so odd seconds are lost.
DosStamp ToDos(const CivilTime& t) {
  DosStamp stamp;
  if (t.year < 1980 || t.year > 2107 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 ||
      t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return stamp;
  stamp.date = static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
  stamp.time = static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  return stamp;
}

uint32_t Crc32Of(std::string_view data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt, so the data is fed in pieces of at most 1 GiB.
  for (size_t done = 0; done < data.size();) {
    const uInt step = static_cast<uInt>(std::min<size_t>(data.size() - done, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done), step);
    done += step;
  }
  return static_cast<uint32_t>(crc);
}

// Raw deflate at the highest level.
std::string Deflate(std::string_view data) {
  // Negative window bits make a raw stream without the zlib header and trailer, which is the form
  // zip stores.
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::bad_alloc();
  std::string out;
  size_t consumed = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    // New input is handed over only after zlib has used up the previous piece.
    if (stream.avail_in == 0 && consumed < data.size()) {
      const size_t step = std::min<size_t>(data.size() - consumed, 1u << 30);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
      stream.avail_in = static_cast<uInt>(step);
      consumed += step;
    }
    const size_t old = out.size();
    // Each round adds 64 KiB plus an eighth of the input, capped at 1 GiB so the room fits
    // avail_out.
    const size_t room = std::min<size_t>(64 * 1024 + data.size() / 8, 1u << 30);
    out.resize(old + room);
    stream.next_out = reinterpret_cast<Bytef*>(&out[old]);
    stream.avail_out = static_cast<uInt>(room);
    // Z_FINISH is passed only once the last piece is in, and the loop runs until zlib reports the
    // stream's end.
    result = deflate(&stream, consumed == data.size() ? Z_FINISH : Z_NO_FLUSH);
    out.resize(old + room - stream.avail_out);
    // Z_BUF_ERROR only means no progress was possible this round, so it is not treated as failure.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      deflateEnd(&stream);
      throw std::bad_alloc();
    }
  }
  deflateEnd(&stream);
  return out;
}

}  // namespace

bool ZipWriter::Add(std::string_view name, std::string_view data, const CivilTime& modified) {
  return Add(name, data, modified, kDosArchiveAttribute);
}

bool ZipWriter::Add(std::string_view name, std::string_view data, const CivilTime& modified,
                    uint8_t dosAttributes) {
  std::string checked;
  // A name passes if it meets either rule; only MemberNameForPath's form is stored.
  if (!SafeRelativeMemberPath(name, checked) && !FullMemberPath(name, checked)) return false;
  // A trailing separator would make the reader take the member for a folder.
  if (name.back() == '/' || name.back() == '\\') return false;
  // The mask drops the volume-label and folder bits.
  const uint8_t fileBits = dosAttributes & 0x27;  // read-only, hidden, system, archive
  return AddMember(MemberNameForPath(name), data, false, modified, fileBits);
}

bool ZipWriter::AddFolder(std::string_view name, const CivilTime& modified) {
  std::string checked;
  if (!SafeRelativeMemberPath(name, checked) && !FullMemberPath(name, checked)) return false;
  std::string stored = MemberNameForPath(name);
  // The trailing slash is what marks a folder member for readers.
  if (stored.back() != '/') stored += '/';
  return AddMember(stored, std::string_view(), true, modified, kDosFolderAttribute);
}

bool ZipWriter::AddFileWithFullPath(const FileSystem& fs, const std::string& path,
                                    const CivilTime& modified) {
  const std::string full = fs.FullPath(path);
  std::string checked, data;
  // The full path is checked before the file is read, so a path without a drive costs no read.
  if (!FullMemberPath(full, checked) || !fs.ReadWholeFile(path, data)) return false;
  return Add(full, data, modified);
}

bool ZipWriter::AddFile(const FileSystem& fs, const std::string& path, std::string_view name,
                        const CivilTime& modified) {
  std::string checked, data;
  if (!SafeRelativeMemberPath(name, checked) || !fs.ReadWholeFile(path, data)) return false;
  return Add(name, data, modified);
}

bool ZipWriter::AddMember(const std::string& name, std::string_view data, bool folder,
                          const CivilTime& modified, uint32_t dosAttributes) {
  // The member count, name length and data size must each stay below what their 16-bit or 32-bit
  // fields can hold without the zip64 marker.
  if (count_ >= kZip64Marker16 || name.size() > 0xFFFF || data.size() >= kZip64Marker32)
    return false;
  std::string deflated;
  uint16_t method = kMethodStored;
  if (!data.empty()) {
    deflated = Deflate(data);
    // Empty data and data that deflating does not shrink are stored as they are.
    if (deflated.size() < data.size()) method = kMethodDeflated;
  }
  const std::string_view stored = method == kMethodDeflated ? std::string_view(deflated) : data;
  // The local header starts where the records written so far end.
  const uint64_t offset = records_.size();
  const uint64_t recordsEnd = offset + kLocalHeaderSize + name.size() + stored.size();
  const uint64_t directoryEnd =
      recordsEnd + directory_.size() + kCentralHeaderSize + name.size();
  // The whole archive, end record included, must stay below the 32-bit marker so every offset and
  // size fits its field.
  if (directoryEnd + kEndRecordSize >= kZip64Marker32) return false;

  const uint16_t version = method == kMethodDeflated || folder ? kVersionDeflated : kVersionStored;
  const uint16_t flags = method == kMethodDeflated ? kFlagMaximumCompression : 0;
  const DosStamp stamp = ToDos(modified);
  // The checksum covers the uncompressed data, whichever method is used.
  const uint32_t crc = Crc32Of(data);
  const auto common = [&](std::string& out) {
    PutLe16(out, version);
    PutLe16(out, flags);
    PutLe16(out, method);
    PutLe16(out, stamp.time);
    PutLe16(out, stamp.date);
    PutLe32(out, crc);
    PutLe32(out, static_cast<uint32_t>(stored.size()));
    PutLe32(out, static_cast<uint32_t>(data.size()));
    PutLe16(out, static_cast<uint16_t>(name.size()));
    PutLe16(out, 0);  // extra field
  };

  PutLe32(records_, kLocalHeaderSignature);
  common(records_);
  records_ += name;
  records_.append(stored.data(), stored.size());

  PutLe32(directory_, kCentralHeaderSignature);
  // The FAT host byte tells readers to take the external attributes as MS-DOS attributes.
  PutLe16(directory_, static_cast<uint16_t>(kMadeOnFat | kVersionDeflated));
  common(directory_);
  PutLe16(directory_, 0);  // comment
  PutLe16(directory_, 0);  // disk
  PutLe16(directory_, 0);  // internal attributes
  PutLe32(directory_, dosAttributes);
  PutLe32(directory_, static_cast<uint32_t>(offset));
  directory_ += name;
  ++count_;
  return true;
}

std::string ZipWriter::Bytes() const {
  // The record buffers are not changed, so Bytes can be called again after more members are added.
  std::string out = records_ + directory_;
  PutLe32(out, kEndRecordSignature);
  PutLe16(out, 0);  // this disk
  PutLe16(out, 0);  // disk of the directory
  PutLe16(out, static_cast<uint16_t>(count_));
  PutLe16(out, static_cast<uint16_t>(count_));
  PutLe32(out, static_cast<uint32_t>(directory_.size()));
  // The directory's offset is the end of the local records, since it follows them directly.
  PutLe32(out, static_cast<uint32_t>(records_.size()));
  PutLe16(out, 0);  // comment
  return out;
}

bool ZipWriter::WriteTo(FileSystem& fs, const std::string& path) const {
  return fs.ReplaceFile(path, Bytes());
}

}  // namespace orv
