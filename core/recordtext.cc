/*
 * Every writing method first makes the text own its bytes, through Reserve or a fresh block in
 * assign, because a capacity_ of zero marks bytes it may only read. Growth copies the old bytes
 * and frees the old block only after the copy, so assign and append can take a source that lies
 * inside the text itself. Shortening only moves size_.
 */
#include "core/recordtext.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace orv {

RecordText& RecordText::operator=(RecordText&& other) {
  if (this == &other) return *this;
  // A referring source is copied and stays unchanged. An owning source hands over its block and is
  // left as the empty, not-owned text.
  if (other.capacity_ == 0) return assign(other.view());
  Free();
  data_ = std::exchange(other.data_, "");
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

void RecordText::Reserve(size_t n) {
  if (n > std::numeric_limits<uint32_t>::max() - 1) throw std::length_error("record text too long");
  // A referring text has capacity zero, so it always gets a block here, even when n is not above
  // its size. erase calls Reserve(size_) for exactly this.
  if (capacity_ != 0 && n <= capacity_) return;
  // Owned texts double: capacity 10 asked for 11 gets 20. When doubling would pass the limit,
  // exactly n is taken.
  size_t room = capacity_ != 0 ? size_t(capacity_) * 2 : 0;
  if (room < n) room = n;
  if (room > std::numeric_limits<uint32_t>::max() - 1) room = n;
  char* bytes = new char[room + 1];
  std::memcpy(bytes, data_, size_);
  bytes[size_] = '\0';
  const uint32_t size = size_;
  Free();
  data_ = bytes;
  size_ = size;
  capacity_ = static_cast<uint32_t>(room);
}

RecordText& RecordText::assign(std::string_view s) {
  if (s.empty()) {
    clear();
    return *this;
  }
  // `s` may lie inside this text's own bytes: copy before the old ones go.
  if (capacity_ != 0 && s.size() <= capacity_) {
    char* own = const_cast<char*>(data_);
    std::memmove(own, s.data(), s.size());
    own[s.size()] = '\0';
    size_ = static_cast<uint32_t>(s.size());
    return *this;
  }
  if (s.size() > std::numeric_limits<uint32_t>::max() - 1) throw std::length_error("record text too long");
  char* bytes = new char[s.size() + 1];
  std::memcpy(bytes, s.data(), s.size());
  bytes[s.size()] = '\0';
  Free();
  data_ = bytes;
  size_ = static_cast<uint32_t>(s.size());
  capacity_ = size_;
  return *this;
}

RecordText& RecordText::append(std::string_view s) {
  if (s.empty()) return *this;
  // `s` may lie inside this text: keep it as an offset across the reallocation.
  const char* const old = data_;
  // Take t.append(t.view().substr(2)) when t must grow: offset 2 is applied again to the new
  // block, because the old pointer is gone after Reserve.
  const bool inside = s.data() >= old && s.data() < old + size_;
  const size_t offset = inside ? size_t(s.data() - old) : 0;
  Reserve(size_t(size_) + s.size());
  const char* from = inside ? data_ + offset : s.data();
  char* own = const_cast<char*>(data_);
  std::memmove(own + size_, from, s.size());
  size_ += static_cast<uint32_t>(s.size());
  own[size_] = '\0';
  return *this;
}

void RecordText::resize(size_t n, char fill) {
  // Shrinking moves only size_, so a referring text stays referring.
  if (n <= size_) {
    size_ = static_cast<uint32_t>(n);
    return;
  }
  Reserve(n);
  char* own = const_cast<char*>(data_);
  std::memset(own + size_, fill, n - size_);
  size_ = static_cast<uint32_t>(n);
  own[size_] = '\0';
}

RecordText& RecordText::erase(size_t pos, size_t n) {
  if (pos > size_) throw std::out_of_range("RecordText::erase");
  // n is clipped to what follows pos. With size 5, erase(3, 10) removes 2 bytes and, since that
  // reaches the end, only truncates.
  n = std::min(n, size_ - pos);
  if (n == 0) return *this;
  if (pos + n == size_) {
    size_ = static_cast<uint32_t>(pos);
    return *this;
  }
  Reserve(size_);
  char* own = const_cast<char*>(data_);
  std::memmove(own + pos, own + pos + n, size_ - pos - n);
  size_ -= static_cast<uint32_t>(n);
  own[size_] = '\0';
  return *this;
}

void RecordText::swap(RecordText& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

void RecordText::Release() noexcept {
  delete[] data_;
  // This leaves the not-owned empty state, the same as a default-constructed text.
  data_ = "";
  size_ = 0;
  capacity_ = 0;
}

// a.view() + b uses the string_view overload below.
std::string operator+(const RecordText& a, const RecordText& b) { return a.view() + b; }

std::string operator+(const RecordText& a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a.view()).append(b);
  return out;
}

std::string operator+(std::string_view a, const RecordText& b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a).append(b.view());
  return out;
}

// Single characters go through str(), which copies the text first.
std::string operator+(const RecordText& a, char b) { return a.str() + b; }
std::string operator+(char a, const RecordText& b) { return a + b.str(); }

std::ostream& operator<<(std::ostream& out, const RecordText& text) { return out << text.view(); }

}  // namespace orv
