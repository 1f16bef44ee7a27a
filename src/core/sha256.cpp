#include "core/sha256.hpp"

#include <openssl/sha.h>

#include "core/digest_setup.hpp"

namespace norvex::core {

std::string sha256_hex(std::string_view bytes) { return digest_to_hex(sha256_digest(bytes)); }

std::string digest_to_hex(const Sha256Digest& digest) {
  std::string out;
  append_digest_hex(out, digest);
  return out;
}

void append_digest_hex(std::string& out, const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Sized once and written in place: a digit pushed at a time checks the room on every one.
  const std::size_t at = out.size();
  out.resize_and_overwrite(at + 2 * digest.size(), [&](char* text, std::size_t size) {
    for (std::size_t i = 0; i < digest.size(); ++i) {
      text[at + 2 * i] = kDigits[digest[i] >> 4];
      text[at + 2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    return size;
  });
}

// The plain context structure: it is copied by value, which the opaque message-digest contexts
// allow only through a fallible allocation.
struct Sha256::State {
  SHA256_CTX context;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

Sha256::Sha256() : state_(std::make_unique<State>()) {
  ready_digest_library();
  SHA256_Init(&state_->context);
}
Sha256::Sha256(const Sha256& other) : state_(std::make_unique<State>(*other.state_)) {}
Sha256& Sha256::operator=(const Sha256& other) {
  *state_ = *other.state_;
  return *this;
}
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) { SHA256_Update(&state_->context, bytes.data(), bytes.size()); }

Sha256Digest Sha256::finish() {
  Sha256Digest digest;
  SHA256_Final(digest.data(), &state_->context);
  return digest;
}

// Through the plain context as well: the one-call digest goes through the library's general
// message-digest machinery, which costs a short text more than its digest does.
Sha256Digest sha256_digest(std::string_view bytes) {
  ready_digest_library();
  SHA256_CTX context;
  SHA256_Init(&context);
  SHA256_Update(&context, bytes.data(), bytes.size());
  Sha256Digest digest;
  SHA256_Final(digest.data(), &context);
  return digest;
}

#pragma GCC diagnostic pop

}  // namespace norvex::core
