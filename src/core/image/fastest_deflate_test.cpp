#include "core/image/fastest_deflate.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace norvex::core {
namespace {
// The fixtures' helpers are this file's own, apart from those of the other tests built with it.
namespace fastest_deflate_test {

// The system's compressor at its fastest level, fed `input` in pieces of `piece` bytes and given
// `room` bytes of output at a time.
std::string system_deflate(const std::string& input, int window_bits, std::size_t piece, std::size_t room) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -window_bits, 8, Z_FILTERED), Z_OK);
  std::string out;
  std::string chunk(room, '\0');
  std::size_t fed = 0;
  for (;;) {
    const bool finish = fed == input.size();
    if (z.avail_in == 0 && !finish) {
      const std::size_t size = std::min(piece, input.size() - fed);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + fed));
      z.avail_in = static_cast<uInt>(size);
      fed += size;
    }
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(room);
    const int status = deflate(&z, fed == input.size() && z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
    out.append(chunk.data(), room - z.avail_out);
    if (status == Z_STREAM_END) break;
    EXPECT_EQ(status, Z_OK);
    if (status != Z_OK) break;
  }
  deflateEnd(&z);
  return out;
}

std::string fastest_deflate(const std::string& input, int window_bits, std::size_t piece, std::size_t room) {
  FastestDeflate deflater(window_bits);
  std::string out;
  std::string chunk(room, '\0');
  std::size_t fed = 0;
  for (int turns = 0; turns < 100000000; ++turns) {
    if (deflater.avail_in == 0 && fed < input.size()) {
      const std::size_t size = std::min(piece, input.size() - fed);
      deflater.next_in = reinterpret_cast<const unsigned char*>(input.data() + fed);
      deflater.avail_in = size;
      fed += size;
    }
    deflater.next_out = reinterpret_cast<unsigned char*>(chunk.data());
    deflater.avail_out = room;
    const auto status = deflater.run(fed == input.size() && deflater.avail_in == 0);
    out.append(chunk.data(), room - deflater.avail_out);
    if (status == FastestDeflate::Status::StreamEnd) return out;
  }
  ADD_FAILURE() << "the stream never ended";
  return out;
}

std::string noise(std::size_t size, std::uint32_t seed, int mask = 0xFF) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>((seed >> 24) & mask);
  }
  return bytes;
}

TEST(FastestDeflate, WritesTheSystemCompressorsBytes) {
  // Stretches of noise, of few values, of runs and of repeats of earlier data at every distance
  // up to the window and past it, so that stored, fixed and dynamic blocks are written and the
  // window slides many times.
  std::string mixture;
  for (int part = 0; part < 40; ++part) {
    switch (part % 5) {
      case 0: mixture += noise(3000 + part * 97, part); break;
      case 1: mixture += noise(20000, part, 0x03); break;
      case 2: mixture += std::string(5000 + part * 311, static_cast<char>(part)); break;
      case 3: mixture += mixture.substr(mixture.size() / 3, 9000); break;
      default: mixture += mixture.substr(mixture.size() - 32700 + part, 4000); break;
    }
  }
  // A text whose last bytes repeat ones within a match's reach, so that the last matches are
  // sought with less than a match's worth of input left.
  std::string tail = noise(70000, 7, 0x0F);
  tail += tail.substr(tail.size() - 40000, 500) + tail.substr(1000, 200);
  std::string periodic;
  while (periodic.size() < 200000) periodic += noise(32769, 3).substr(0, 32767);
  struct Case {
    const char* what;
    std::string input;
    std::vector<int> windows;
  };
  const std::vector<Case> cases = {
      {"nothing", "", {9, 15}},
      {"one byte", "x", {9, 15}},
      {"a short text", "a text, a text, and a text again: a text", {9, 12, 15}},
      {"noise past the block size", noise(300000, 11), {15}},
      {"zeros", std::string(1 << 20, '\0'), {15}},
      {"a mixture", mixture, {9, 11, 13, 15}},
      {"repeats at the end", tail, {10, 15}},
      {"a period just inside the window", periodic, {15}},
      // Few values: every string of three bytes recurs, so each match is sought down its chain.
      {"eight values", noise(150000, 5, 0x07), {9, 15}},
      {"four values", noise(150000, 6, 0x03), {15}},
      {"two values", noise(150000, 8, 0x01), {12, 15}},
  };
  for (const Case& c : cases) {
    for (int window : c.windows) {
      // Whole, in rows, byte by byte; with room for a chunk of the file or for one byte.
      for (const auto& [piece, room] : std::vector<std::pair<std::size_t, std::size_t>>{
               {1 << 24, 8192}, {4097, 8192}, {7, 1}, {1, 65536}}) {
        if (piece == 1 && c.input.size() > 100000) continue;
        if (room == 1 && c.input.size() > 100000) continue;
        SCOPED_TRACE(::testing::Message() << c.what << ", window " << window << ", pieces of " << piece
                                          << ", room " << room);
        EXPECT_TRUE(fastest_deflate(c.input, window, piece, room) == system_deflate(c.input, window, piece, room));
      }
    }
  }
}

}  // namespace fastest_deflate_test
}  // namespace
}  // namespace norvex::core
