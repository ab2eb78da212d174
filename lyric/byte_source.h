// Where the converter's input comes from: bytes read into blocks it owns.
#pragma once

#include <cstddef>
#include <istream>

namespace kalvetta {

// Gives bytes one read at a time. A source may read ahead: the bytes of
// start() may arrive while the caller works on something else, and
// finish() waits for them.
class byte_source {
 public:
  virtual ~byte_source() = default;

  // Begins reading up to `size` bytes into `into`, which the caller leaves
  // alone until finish().
  virtual void start(char* into, std::size_t size) = 0;
  // Waits for the read that start() began; returns how many bytes came,
  // fewer than asked only at the end of the input or on a failure.
  virtual std::size_t finish() = 0;
  // Whether a read has failed.
  virtual bool failed() const = 0;
};

// Reads from a stream when finish() is called.
class istream_source final : public byte_source {
 public:
  explicit istream_source(std::istream& in) : in_(in) {}

  void start(char* into, std::size_t size) override {
    into_ = into;
    size_ = size;
  }
  std::size_t finish() override {
    if (!in_) return 0;
    in_.read(into_, static_cast<std::streamsize>(size_));
    if (in_.bad()) failed_ = true;
    return static_cast<std::size_t>(in_.gcount());
  }
  bool failed() const override { return failed_; }

 private:
  std::istream& in_;
  char* into_ = nullptr;
  std::size_t size_ = 0;
  bool failed_ = false;
};

}  // namespace kalvetta
