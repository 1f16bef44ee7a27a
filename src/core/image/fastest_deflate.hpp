#pragma once

// Raw deflate data at the fastest level, for the PNG files the program writes: the bytes the
// system's compressor writes at its level 1 with a window of 2^9 to 2^15 bytes and its default
// memory level, given the same input and the same calls, made here so that the window's slide,
// which that compressor makes by rewriting its whole match index every window's worth of input,
// is a vector operation instead. It is driven as that compressor is: input and room for output
// given, a call with or without the end of the input, the output as far as it could be written.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace norvex::core {

class FastestDeflate {
 public:
  enum class Status : std::uint8_t {
    Ok,         // the input is taken (or the room is full); more may follow
    StreamEnd,  // the end of the input was given and the whole stream written
  };

  // An allocation failure here is the program's out-of-memory, as for any of its containers.
  explicit FastestDeflate(int window_bits);
  FastestDeflate(FastestDeflate&&) noexcept;
  FastestDeflate& operator=(FastestDeflate&&) noexcept;
  ~FastestDeflate();

  const unsigned char* next_in = nullptr;
  std::size_t avail_in = 0;
  unsigned char* next_out = nullptr;
  std::size_t avail_out = 0;

  // Takes the input and writes what output there is room for; `finish` says the input ends with
  // what is given, and is given again until the stream's end is written.
  Status run(bool finish);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace norvex::core
