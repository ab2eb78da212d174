// A copy of one input line, kept until a later line needs it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace kalvetta {

// Holds a line of any length; holding another line reuses the storage, so
// the steady state allocates nothing.
class held_line {
 public:
  held_line() = default;
  held_line(const held_line& other) { assign(other.view()); }
  held_line& operator=(const held_line& other) {
    if (this != &other) assign(other.view());
    return *this;
  }

  void assign(std::string_view text) {
    if (text.size() > capacity_) grow(text.size());
    if (!text.empty()) std::memcpy(data_.get(), text.data(), text.size());
    size_ = text.size();
  }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void grow(std::size_t size) {
    capacity_ = size < 64 ? 64 : size;
    data_ = std::make_unique<char[]>(capacity_);
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kalvetta
