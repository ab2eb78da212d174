// One input line, kept until a later line needs it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace kalvetta {

// Holds a line of any length, either as a copy or, while the bytes it came
// from stay put, as a view of them. A copy reuses the storage of the one
// before, so the steady state allocates nothing, and at least
// `held_line::slack` readable bytes follow it.
class held_line {
 public:
  static constexpr std::size_t slack = 32;

  held_line() = default;
  held_line(const held_line& other) { assign(other.view()); }
  held_line& operator=(const held_line& other) {
    if (this != &other) assign(other.view());
    return *this;
  }

  // Holds a copy of `text`.
  void assign(std::string_view text) {
    if (text.size() > capacity_) grow(text.size());
    if (!text.empty()) std::memcpy(data_.get(), text.data(), text.size());
    view_ = std::string_view(data_.get(), text.size());
  }
  // Holds `text` itself, which must stay valid until keep() or the next
  // borrow, assign or clear.
  void borrow(std::string_view text) { view_ = text; }
  // Turns a borrowed line into a copy.
  void keep() {
    if (borrowed()) assign(view_);
  }
  void clear() { view_ = {}; }
  bool empty() const { return view_.empty(); }
  // True while the line is a view of bytes that are not its own.
  bool borrowed() const { return !view_.empty() && view_.data() != data_.get(); }
  std::string_view view() const { return view_; }

 private:
  // Leaves the line as it was when the memory cannot be had.
  void grow(std::size_t size) {
    const std::size_t capacity = size < 64 ? 64 : size;
    data_ = std::make_unique<char[]>(capacity + slack);
    capacity_ = capacity;
  }

  std::string_view view_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

}  // namespace kalvetta
