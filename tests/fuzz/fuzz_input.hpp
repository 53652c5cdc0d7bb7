// Reads typed values from a fuzz input, front to back. Past the end every
// read yields zero, so any byte string is a complete program. Kept free of
// compiler-specific headers: the same harness code replays the fixtures in
// tests/regress/ from the ordinary test build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class fuzz_input {
 public:
  fuzz_input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t remaining_bytes() const { return size_ - pos_; }

  template <class T>
  T take() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    const size_t n = sizeof(T) < remaining_bytes() ? sizeof(T) : remaining_bytes();
    std::memcpy(&value, data_ + pos_, n);
    pos_ += n;
    return value;
  }
  uint8_t byte() { return take<uint8_t>(); }
  bool flag() { return byte() & 1; }
  // A value in lo..hi (inclusive), from as few bytes as the range needs.
  int in_range(int lo, int hi) {
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    const uint64_t raw = span <= 256 ? byte() : span <= 65536 ? take<uint16_t>() : take<uint32_t>();
    return static_cast<int>(lo + static_cast<int64_t>(raw % span));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};
