#include "core/uuid.hpp"

#include <openssl/sha.h>

#include <cstring>

#include "core/digest_setup.hpp"
#include "core/plain_text.hpp"

namespace norvex::core {
namespace {

// 32 digits, with hyphens expected exactly after digits 8, 12, 16 and 20 when `hyphenated`.
std::optional<Uuid> parse_digits(std::string_view text, bool hyphenated) {
  Uuid out{};
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int v = hex_digit_value(text[i]);
    if (v < 0 || digit >= 32) return std::nullopt;
    out[digit / 2] = static_cast<std::uint8_t>(out[digit / 2] | (digit % 2 == 0 ? v << 4 : v));
    ++digit;
  }
  if (digit != 32) return std::nullopt;
  return out;
}

}  // namespace

std::optional<Uuid> parse_uuid(std::string_view text) {
  constexpr std::string_view kUrnPrefix = "urn:uuid:";
  switch (text.size()) {
    case 32:
      return parse_digits(text, false);
    case 36:
      return parse_digits(text, true);
    case 38:
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return parse_digits(text.substr(1, 36), true);
    case 45: {
      const std::string_view prefix = text.substr(0, kUrnPrefix.size());
      for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = prefix[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kUrnPrefix[i]) return std::nullopt;
      }
      return parse_digits(text.substr(kUrnPrefix.size()), true);
    }
    default:
      return std::nullopt;
  }
}

std::string format_uuid_hyphenated(const Uuid& uuid, bool upper_case) {
  std::string out(kUuidTextBytes, '-');
  write_uuid_hyphenated(uuid, upper_case, std::span<char, kUuidTextBytes>(out.data(), kUuidTextBytes));
  return out;
}

namespace {

// The two digits of every byte value, in the order they are written.
using DigitPairs = std::array<std::array<char, 2>, 256>;
constexpr DigitPairs digit_pairs(const char* digits) {
  DigitPairs pairs{};
  for (std::size_t b = 0; b < pairs.size(); ++b) pairs[b] = {digits[b >> 4], digits[b & 0x0F]};
  return pairs;
}
constexpr DigitPairs kLowerDigitPairs = digit_pairs("0123456789abcdef");
constexpr DigitPairs kUpperDigitPairs = digit_pairs("0123456789ABCDEF");

}  // namespace

void write_uuid_hyphenated(const Uuid& uuid, bool upper_case, std::span<char, kUuidTextBytes> out) {
  // A byte's digits are copied as one pair; the hyphens stand before bytes 4, 6, 8 and 10.
  static constexpr std::array<std::uint8_t, 16> kDigitsAt = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
  const DigitPairs& pairs = upper_case ? kUpperDigitPairs : kLowerDigitPairs;
  for (const std::size_t hyphen : {8, 13, 18, 23}) out[hyphen] = '-';
  for (std::size_t i = 0; i < uuid.size(); ++i) std::memcpy(out.data() + kDigitsAt[i], pairs[uuid[i]].data(), 2);
}

// The plain context lives on the stack: the one-shot call and the opaque contexts look the
// digest up and allocate on every call, which the many identities of a large system pay for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

Uuid name_based_uuid_v5(const Uuid& name_space, std::string_view name) {
  return name_based_uuid_v5(name_space, std::span<const std::string_view>(&name, 1));
}

namespace {

// The pieces of a name given to the digest a few hundred bytes at a time: each call of the
// library costs about as much as hashing some tens of bytes, and a name is mostly short pieces.
void update_pieces(SHA_CTX& context, std::span<const std::string_view> pieces) {
  constexpr std::size_t kGathered = 256;
  unsigned char gathered[kGathered];
  std::size_t held = 0;
  for (const std::string_view piece : pieces) {
    if (held + piece.size() > kGathered) {
      SHA1_Update(&context, gathered, held);
      held = 0;
      if (piece.size() > kGathered) {
        SHA1_Update(&context, piece.data(), piece.size());
        continue;
      }
    }
    if (piece.empty()) continue;
    std::memcpy(gathered + held, piece.data(), piece.size());
    held += piece.size();
  }
  if (held > 0) SHA1_Update(&context, gathered, held);
}

Uuid finish_uuid(SHA_CTX& context) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1_Final(digest, &context);
  Uuid out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = digest[i];
  out[6] = static_cast<std::uint8_t>((out[6] & 0x0F) | 0x50);
  out[8] = static_cast<std::uint8_t>((out[8] & 0x3F) | 0x80);
  return out;
}

}  // namespace

Uuid name_based_uuid_v5(const Uuid& name_space, std::span<const std::string_view> name_pieces) {
  ready_digest_library();
  SHA_CTX context;
  SHA1_Init(&context);
  SHA1_Update(&context, name_space.data(), name_space.size());
  update_pieces(context, name_pieces);
  return finish_uuid(context);
}

static_assert(sizeof(SHA_CTX) <= sizeof(std::array<unsigned char, 96>) && alignof(SHA_CTX) <= alignof(std::uint64_t));

NameBasedUuidV5::NameBasedUuidV5(const Uuid& name_space, std::string_view common_beginning) {
  ready_digest_library();
  SHA_CTX context;
  SHA1_Init(&context);
  SHA1_Update(&context, name_space.data(), name_space.size());
  SHA1_Update(&context, common_beginning.data(), common_beginning.size());
  std::memcpy(state_.data(), &context, sizeof(context));
}

Uuid NameBasedUuidV5::uuid_of(std::span<const std::string_view> rest) const {
  SHA_CTX context;
  std::memcpy(&context, state_.data(), sizeof(context));
  update_pieces(context, rest);
  return finish_uuid(context);
}

#pragma GCC diagnostic pop

}  // namespace norvex::core
