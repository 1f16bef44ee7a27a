#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace norvex::core {

// A UUID as its sixteen bytes in text order (the first two hexadecimal digits are byte 0).
using Uuid = std::array<std::uint8_t, 16>;

// The namespace of names that are URLs, under which the program's name-based identities are made.
inline constexpr Uuid kUrlNamespace = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                       0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

// Reads a UUID written in one of its four text forms: 32 hexadecimal digits; the hyphenated
// 8-4-4-4-12 form; the hyphenated form in braces; or the URN form ("urn:uuid:" followed by
// the hyphenated form). Digits may be of either case; nothing else is accepted (no blanks).
std::optional<Uuid> parse_uuid(std::string_view text);

// The length of the hyphenated 8-4-4-4-12 form.
inline constexpr std::size_t kUuidTextBytes = 36;

// The hyphenated 8-4-4-4-12 form, in upper or lower case.
std::string format_uuid_hyphenated(const Uuid& uuid, bool upper_case);
// The same form written into the caller's bytes, for holders that keep the text in place: a
// large design makes an identity for every row, and a text of its own for each costs a block.
void write_uuid_hyphenated(const Uuid& uuid, bool upper_case, std::span<char, kUuidTextBytes> out);

// The name-based UUID of version 5: SHA-1 over the namespace's sixteen bytes and the name.
Uuid name_based_uuid_v5(const Uuid& name_space, std::string_view name);
// The same for the name that is these pieces one after the other, which need not be joined first.
Uuid name_based_uuid_v5(const Uuid& name_space, std::span<const std::string_view> name_pieces);

// The name-based UUIDs of version 5 of names that all begin with the same text: the namespace
// and that beginning are hashed once, and each name then costs the hash of its rest alone.
class NameBasedUuidV5 {
 public:
  NameBasedUuidV5(const Uuid& name_space, std::string_view common_beginning);

  // The UUID of the name that is the common beginning followed by these pieces.
  Uuid uuid_of(std::span<const std::string_view> rest) const;

 private:
  // The digest's state after the namespace and the common beginning, in the library's own
  // layout: copied by value for every name, with no allocation.
  alignas(std::uint64_t) std::array<unsigned char, 96> state_;
};

}  // namespace norvex::core
