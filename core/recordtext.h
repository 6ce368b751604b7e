// The text fields of a record. A text either owns its bytes, or refers to bytes
// that the list holding the record keeps (its storage block or the deciphered
// reference file), so that filling a list of many records costs no allocation
// per text. Copies always own their bytes, so a copied record never depends on
// the list it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace orv {

class RecordText {
 public:
  static constexpr size_t npos = std::string::npos;

  RecordText() noexcept = default;
  explicit RecordText(std::string_view s) { assign(s); }
  RecordText(const RecordText& other) { assign(other.view()); }
  // An owned text moves its bytes; a referring one is copied, so that a moved
  // record never outlives the storage it referred to.
  RecordText(RecordText&& other) { *this = std::move(other); }
  ~RecordText() { Free(); }

  RecordText& operator=(const RecordText& other) { return assign(other.view()); }
  RecordText& operator=(RecordText&& other);
  RecordText& operator=(std::string_view s) { return assign(s); }
  RecordText& operator=(const std::string& s) { return assign(s); }
  RecordText& operator=(const char* s) { return assign(s); }
  RecordText& operator=(char c) { return assign(std::string_view(&c, 1)); }

  // Refers to `bytes` without copying them. They must stay unchanged and
  // outlive this text; lists use it for texts in storage they keep.
  void Refer(std::string_view bytes) noexcept {
    Free();
    data_ = bytes.empty() ? "" : bytes.data();
    size_ = static_cast<uint32_t>(bytes.size());
  }
  // True when the text refers to bytes it does not own.
  bool Referring() const noexcept { return capacity_ == 0 && size_ != 0; }

  // Reading, as std::string does.
  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(data_, size_); }
  std::string_view view() const noexcept { return std::string_view(data_, size_); }
  std::string str() const { return std::string(data_, size_); }
  const char* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  size_t length() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const char* begin() const noexcept { return data_; }
  const char* end() const noexcept { return data_ + size_; }
  char operator[](size_t i) const noexcept { return data_[i]; }
  char front() const noexcept { return data_[0]; }
  char back() const noexcept { return data_[size_ - 1]; }
  std::string substr(size_t pos = 0, size_t n = npos) const { return std::string(view().substr(pos, n)); }
  size_t find(std::string_view s, size_t pos = 0) const noexcept { return view().find(s, pos); }
  size_t find(char c, size_t pos = 0) const noexcept { return view().find(c, pos); }
  size_t rfind(std::string_view s, size_t pos = npos) const noexcept { return view().rfind(s, pos); }
  size_t rfind(char c, size_t pos = npos) const noexcept { return view().rfind(c, pos); }
  size_t find_first_of(std::string_view s, size_t pos = 0) const noexcept { return view().find_first_of(s, pos); }
  size_t find_last_of(std::string_view s, size_t pos = npos) const noexcept { return view().find_last_of(s, pos); }
  int compare(std::string_view s) const noexcept { return view().compare(s); }

  // Changing: a referring text first takes a copy of its bytes.
  RecordText& assign(std::string_view s);
  RecordText& assign(const std::string& s) { return assign(std::string_view(s)); }
  RecordText& assign(const char* s) { return assign(std::string_view(s)); }
  RecordText& append(std::string_view s);
  RecordText& operator+=(std::string_view s) { return append(s); }
  RecordText& operator+=(const std::string& s) { return append(s); }
  RecordText& operator+=(const char* s) { return append(s); }
  RecordText& operator+=(char c) { return append(std::string_view(&c, 1)); }
  void push_back(char c) { append(std::string_view(&c, 1)); }
  void pop_back() noexcept { --size_; }  // shortening needs no bytes of its own
  void clear() noexcept { size_ = 0; }
  void resize(size_t n, char fill = '\0');
  RecordText& erase(size_t pos = 0, size_t n = npos);
  // There is no writing through a byte's reference: reading a byte of a
  // record must not cost it a copy of its text.

  void swap(RecordText& other) noexcept;

 private:
  void Reserve(size_t n);
  void Free() noexcept {
    if (capacity_ != 0) Release();
  }
  void Release() noexcept;

  // capacity_ == 0: the bytes are not owned (a referred text, or an empty one).
  const char* data_ = "";
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

inline bool operator==(const RecordText& a, const RecordText& b) noexcept { return a.view() == b.view(); }
inline bool operator==(const RecordText& a, std::string_view b) noexcept { return a.view() == b; }
inline bool operator==(std::string_view a, const RecordText& b) noexcept { return a == b.view(); }
inline bool operator!=(const RecordText& a, const RecordText& b) noexcept { return a.view() != b.view(); }
inline bool operator!=(const RecordText& a, std::string_view b) noexcept { return a.view() != b; }
inline bool operator!=(std::string_view a, const RecordText& b) noexcept { return a != b.view(); }
inline bool operator<(const RecordText& a, const RecordText& b) noexcept { return a.view() < b.view(); }
inline bool operator<(const RecordText& a, std::string_view b) noexcept { return a.view() < b; }
inline bool operator<(std::string_view a, const RecordText& b) noexcept { return a < b.view(); }

std::string operator+(const RecordText& a, const RecordText& b);
std::string operator+(const RecordText& a, std::string_view b);
std::string operator+(std::string_view a, const RecordText& b);
std::string operator+(const RecordText& a, char b);
std::string operator+(char a, const RecordText& b);

std::ostream& operator<<(std::ostream& out, const RecordText& text);

}  // namespace orv
