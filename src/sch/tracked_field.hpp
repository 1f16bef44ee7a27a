#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace norvex::sch {

// The tracked values of the record kinds: the current value (which editing code may change),
// the value as read (fixed at reading) and whether the record held the key, so that writers
// emit only what changed.

struct TrackedText {
  std::string value;
  std::string value_as_read;
  bool present = false;       // either the plain key or its "%UTF8%" twin was stored
  bool utf8_present = false;  // the twin was stored
  bool plain_present = false; // the plain key was stored

  // Value and value as read both the text; presence flags clear.
  static TrackedText from_text(std::string text);
  static TrackedText from_text_with_flags(std::string text, bool present, bool utf8_present, bool plain_present);
};

struct TrackedInteger {
  std::int64_t value = 0;
  std::int64_t value_as_read = 0;
  bool present = false;
};

struct TrackedBool {
  bool value = false;
  bool value_as_read = false;
  bool present = false;
};

struct TrackedDecimal {
  double value = 0.0;
  bool present = false;
  std::optional<std::string> text_as_read;
};

// A value a new record starts with: the same as read, and not stored yet.
inline TrackedInteger authored_integer(std::int64_t value) { return TrackedInteger{value, value, false}; }
inline TrackedBool authored_flag(bool value) { return TrackedBool{value, value, false}; }

// The flag inverted, value and value as read, for a key stored in the negative ("Not...").
inline TrackedBool negated(const TrackedBool& flag) { return TrackedBool{!flag.value, !flag.value_as_read, flag.present}; }

// The area colour new filled records start with (silver, 0xC0C0C0).
inline constexpr std::uint32_t kSilverAreaColor = 12632256;

struct TrackedColor {
  std::optional<std::uint32_t> value;
  std::optional<std::uint32_t> value_as_read;
};

}  // namespace norvex::sch
