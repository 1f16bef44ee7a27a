/*
 * Checks that the direct road and the value road give the same outcome for the same pin and
 * limits. Outcomes are flattened to strings, so one comparison covers members, their order and
 * error texts alike. Each pin first runs under default limits, and the length of that outcome then
 * sets the range of text ceilings to repeat it under.
 */
#include "design/internal/compiled_graph/projection_parts/pin_source_identity.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

#include "design/internal/project/project_test_support.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {
namespace {

// The identity's members as text, or the refusal.
std::string outcome(const DesignResult<json_output::GraphSourceIdentity>& identity) {
  if (!identity) return "error: " + identity.error().structured();
  std::string text;
  for (const auto& [name, value] : *identity) {
    // A value that is not a string leaves only a fixed marker, so the comparison tells text from
    // non-text but not one non-text value from another.
    text += name.text() + "=" + (std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "(not a text)") + ";";
  }
  return text;
}

TEST(PinSourceIdentity, TheWrittenIdentityIsTheBuildersValue) {
  struct Pin {
    std::string_view component_uid;
    std::optional<std::int64_t> part;
    std::string_view designator;
    std::string_view name;
    std::optional<std::string_view> pin_uid;
  };
  // The rows vary one thing at a time: a pin UID that is plain, padded, blank or absent; a part
  // that is absent, zero, negative or the largest integer; quotes, backslashes and control
  // characters; multi-byte UTF-8 and a lone 0xff byte, which is not valid UTF-8; and empty or
  // blank texts.
  const Pin pins[] = {
      {"C1", 1, "1", "VCC", "PU1"},
      {"C1", 1, "1", "VCC", "  PU1\t"},
      {"C1", 3, "1", "VCC", "   "},
      {"C1", std::nullopt, "A1", "GND", std::nullopt},
      {" C7 ", 0, "2", "IN", std::nullopt},
      {"C7", -5, "2", "IN", std::nullopt},
      {"C7", std::numeric_limits<std::int64_t>::max(), "2", "IN", std::nullopt},
      {"C\"2\\", 1, "A\"1\\", "line\nbreak\ttab\x01", std::nullopt},
      {"C3", 1, "\xce\xa9", "V\xc3\xa9 \xf0\x9f\x98\x80 \xff", std::nullopt},
      {"C3", 1, "", "", std::nullopt},
      {"  ", 1, "1", "VCC", std::nullopt},
      {"", 1, "1", "VCC", ""},
  };
  for (const Pin& pin : pins) {
    const auto both = [&](const project::DesignLimits& limits, const std::string& where) {
      const std::string by_value = outcome(pin_graph_source_identity_through_value(
          pin.component_uid, pin.part, pin.designator, pin.name, pin.pin_uid, limits));
      const std::string written =
          outcome(pin_graph_source_identity(pin.component_uid, pin.part, pin.designator, pin.name, pin.pin_uid, limits));
      // EXPECT rather than ASSERT: the lambda returns a string, and ASSERT macros work only in
      // functions that return void.
      EXPECT_EQ(written, by_value) << where;
      return by_value;
    };
    // The flattened form is longer than the texts in it: a member k with the text abc gives
    // "k=abc;", six characters for a text of three. Its size therefore serves as an upper bound
    // for the ceilings.
    const std::string full = both({}, std::string(pin.name));
    // Every ceiling from nothing to past the longest text the identity holds.
    project::for_each_text_ceiling(full.size(), std::string(pin.name), both);
  }
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection_parts
