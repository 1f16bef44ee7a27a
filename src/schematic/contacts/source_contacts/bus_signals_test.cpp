/*
 * Checks bus_signal_slice against one table of texts that get a yes or no and another of texts
 * that get a refusal, where both the slot and the reason must come back.
 */
#include "schematic/contacts/source_contacts/bus_signals.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvex::schematic::source_contacts {
namespace {

TEST(BusSignalSlice, NamesASliceOnlyWithTwoNonNegativeEnds) {
  struct Case {
    std::string text;
    bool slice;
  };
  // Letters and the out-of-range 99999999999 do not read as negative, so they pass, and "-0"
  // passes because it reads as zero. "D[0]..7]" fails since its first bracket closes before the
  // dots.
  const Case cases[] = {
      {"D", false},          {"D[0..7]", true},    {"D[7..0]", true},     {"D[A..B]", true},
      {"D[-1..3]", false},   {"D[ ..3]", false},   {"D[1..]", false},     {"D[0]..7]", false},
      {"D[3]..x", false},    {"D[ 0 .. 7 ]", true}, {"D[99999999999..1]", true}, {"D[+2..-0]", true},
      {"D[0..-3]", false},   {"D[0..7", false},
  };
  for (const Case& c : cases) {
    auto slice = bus_signal_slice(4, c.text);
    ASSERT_TRUE(slice.has_value()) << c.text;
    EXPECT_EQ(*slice, c.slice) << c.text;
  }
}

TEST(BusSignalSlice, RefusesCultureAndNulInEitherEnd) {
  struct Case {
    std::string text;
    std::string_view reason;
  };
  // The NUL is appended as a one-character std::string, because a string built from a plain
  // literal would end at it.
  const Case cases[] = {
      {"D[\xEF\xBC\x90..7]", "unqualified_native_bus_integer_culture"},
      {"D[0..\xEF\xBC\x97]", "unqualified_native_bus_integer_culture"},
      {std::string("D[0..7", 6) + std::string(1, '\0') + "]", "unqualified_native_bus_integer_nul"},
      // A non-ASCII character is reported even when the other end holds a NUL.
      {std::string("D[", 2) + std::string(1, '\0') + "..\xC3\xA9]", "unqualified_native_bus_integer_culture"},
  };
  for (const Case& c : cases) {
    auto slice = bus_signal_slice(9, c.text);
    ASSERT_FALSE(slice.has_value());
    const auto& refusal = std::get<SourceRenderError::UnsupportedAppearance>(slice.error().kind);
    EXPECT_EQ(refusal.slot, 9u);
    EXPECT_EQ(refusal.reason, c.reason);
  }
}

}  // namespace
}  // namespace norvex::schematic::source_contacts
