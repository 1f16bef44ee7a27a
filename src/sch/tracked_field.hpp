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

struct TrackedColor {
  std::optional<std::uint32_t> value;
  std::optional<std::uint32_t> value_as_read;
};

}  // namespace norvex::sch
