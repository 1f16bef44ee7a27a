#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace norvex::core {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The SHA-256 digest of the bytes as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// The SHA-256 digest of the bytes.
Sha256Digest sha256_digest(std::string_view bytes);

// The digest as 64 lowercase hexadecimal digits, two per byte.
std::string digest_to_hex(const Sha256Digest& digest);
// The same digits after the text already in `out`.
void append_digest_hex(std::string& out, const Sha256Digest& digest);

// A digest taken over bytes given piece by piece. A copy goes on from the same state, so that
// many texts sharing a prefix digest the prefix once.
class Sha256 {
 public:
  Sha256();
  Sha256(const Sha256& other);
  Sha256& operator=(const Sha256& other);
  ~Sha256();

  void update(std::string_view bytes);
  // The digest of everything given so far; the state is spent afterwards.
  Sha256Digest finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace norvex::core
