#pragma once

// The texts handed to drawing: borrowed from the records and services where they can be, owned
// where they are built, and alike to their users; the three-state field of a context a caller may
// not know; the drawing budget of one text.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "schematic/source/source_document/native_import_error.hpp"

namespace norvex::schematic::source_parameter_context {

using source_document::NativeImportError;
using source_document::NativeImportResult;

// Every text handed to drawing has at most this many UTF-16 code units.
inline constexpr std::uint64_t kPaintTextUnitLimit = 4000000;
inline constexpr std::string_view kUtf16UnitLimit = "utf16_unit_limit";

// A text that views bytes kept elsewhere, or owns its bytes.
class DisplayText {
 public:
  DisplayText() = default;
  static DisplayText borrowed(std::string_view text) { return DisplayText(text); }
  static DisplayText owned(std::string text) {
    DisplayText t;
    t.owned_ = std::move(text);
    t.is_owned_ = true;
    return t;
  }
  std::string_view view() const { return is_owned_ ? std::string_view(owned_) : view_; }
  bool is_owned() const { return is_owned_; }
  bool empty() const { return view().empty(); }
  // The bytes as an owned text (a copy of a borrowed one).
  std::string to_string() && { return is_owned_ ? std::move(owned_) : std::string(view_); }
  friend bool operator==(const DisplayText& a, std::string_view b) { return a.view() == b; }

 private:
  explicit DisplayText(std::string_view text) : view_(text) {}
  std::string owned_;
  std::string_view view_;
  bool is_owned_ = false;
};

// A field of a context that the caller may not know: unknown, absent or a value. Needing an
// unknown field is an error of its own, never a default.
template <class T>
class ThreeState {
 public:
  static ThreeState unknown() { return ThreeState(State::Unknown, T{}); }
  static ThreeState absent() { return ThreeState(State::Absent, T{}); }
  static ThreeState of(T value) { return ThreeState(State::Value, std::move(value)); }

  bool is_unknown() const { return state_ == State::Unknown; }
  bool has_value() const { return state_ == State::Value; }
  const T& value() const { return value_; }

 private:
  enum class State : std::uint8_t { Unknown, Absent, Value };
  ThreeState(State state, T value) : state_(state), value_(std::move(value)) {}
  State state_;
  T value_;
};

// The text itself when it has at most 4,000,000 UTF-16 units; otherwise Limit "utf16_unit_limit"
// and an owned text is released.
NativeImportResult<DisplayText> checked_paint_text(DisplayText text);
// The bound alone, for a text that stays where it is.
NativeImportResult<void> check_paint_text_units(std::string_view text);

}  // namespace norvex::schematic::source_parameter_context
