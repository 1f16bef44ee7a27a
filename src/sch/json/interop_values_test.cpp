/*
 * Checks how a field text becomes JSON by two routes, the tree value written compactly and the
 * scalar written straight to a string sink. One table holds the expected text for both routes, so
 * a change made to only one of them fails here. Refusals are turned into text as well and compared
 * in the same table. The last two tests look up record kind names and classify SchLib keys,
 * without any JSON output.
 */
#include "sch/json/interop_values.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/json.hpp"
#include "core/json_writer.hpp"
#include "sch/json/interop_writer.hpp"

namespace norvex::sch::json {
namespace {

// Renders a field value compactly so that strings, numbers and booleans are told apart.
std::string value_text(std::string_view text, bool infer_floats) {
  // A refusal becomes "error: " plus its reason. No JSON value starts with the letter e, so a
  // refusal can't pass for a value.
  auto value = interop_field_text_value(text, infer_floats);
  if (!value) return "error: " + value.error().reason;
  return core::write_json_compact(*value);
}

// The same value as json-dump streams it, without building the tree.
std::string streamed_value_text(std::string_view text, bool infer_floats) {
  // The scalar may view the caller's text instead of owning it, so that text has to outlive the
  // write below.
  auto scalar = interop_field_scalar(text, infer_floats);
  if (!scalar) return "error: " + scalar.error().reason;
  std::string out;
  core::JsonStringSink sink(out);
  write_interop_scalar(sink, *scalar);
  return out;
}

// Each row runs with and without float inference, because the flag changes both the type of the
// result and which inputs are refused.
TEST(InteropFieldValue, BooleansIntegersFloatsAndStrings) {
  struct Case {
    const char* in;
    const char* exact;     // infer_floats false
    const char* inferred;  // infer_floats true
  };
  // Without inference "007" stays a string to keep its zeros; with it the result is the integer 7.
  // "+5" is no plain integer, so inference makes it the double 5.0. A single underscore between
  // digits is accepted ("1_000" gives 1000.0), but a doubled, leading or trailing one leaves a
  // string. One past the i64 maximum is refused in both modes rather than rounded to a double,
  // while "1e400" and "NaN" are refused only when floats are inferred.
  for (const Case& c : std::initializer_list<Case>{
           {"T", "true", "true"},
           {"F", "false", "false"},
           {"t", "\"t\"", "\"t\""},
           {"TRUE", "\"TRUE\"", "\"TRUE\""},
           {"123", "123", "123"},
           {"0", "0", "0"},
           {"-0", "0", "0"},
           {"00", "\"00\"", "0"},
           {"007", "\"007\"", "7"},
           {"-01", "\"-01\"", "-1"},
           {"-999999999999999999", "-999999999999999999", "-999999999999999999"},
           {"1000000000000000000", "1000000000000000000", "1000000000000000000"},
           {"9223372036854775807", "9223372036854775807", "9223372036854775807"},
           {"12a", "\"12a\"", "\"12a\""},
           {"-9223372036854775808", "-9223372036854775808", "-9223372036854775808"},
           {"9223372036854775808", "error: integer 9223372036854775808 exceeds signed i64",
            "error: integer 9223372036854775808 exceeds signed i64"},
           {"+5", "\"+5\"", "5.0"},
           {"2.54", "\"2.54\"", "2.54"},
           {"1e3", "\"1e3\"", "1000.0"},
           {".5", "\".5\"", "0.5"},
           {"1_000", "\"1_000\"", "1000.0"},
           {"1__0", "\"1__0\"", "\"1__0\""},
           {"12_", "\"12_\"", "\"12_\""},
           {"_12", "\"_12\"", "\"_12\""},
           {" 5", "\" 5\"", "\" 5\""},
           {"10k", "\"10k\"", "\"10k\""},
           {"1e400", "\"1e400\"", "error: non-finite float 1e400"},
           {"NaN", "\"NaN\"", "error: non-finite float NaN"},
           {"-Infinity", "\"-Infinity\"", "error: non-finite float -Infinity"},
           {"", "\"\"", "\"\""},
           {"-", "\"-\"", "\"-\""},
       }) {
    // The input is streamed into each check so that a failure names its row.
    EXPECT_EQ(value_text(c.in, false), c.exact) << c.in;
    EXPECT_EQ(value_text(c.in, true), c.inferred) << c.in;
    EXPECT_EQ(streamed_value_text(c.in, false), c.exact) << c.in;
    EXPECT_EQ(streamed_value_text(c.in, true), c.inferred) << c.in;
  }
}

TEST(InteropKindName, TableNamesAndOpenKinds) {
  struct Case {
    std::uint32_t number;
    const char* name;
  };
  // 19 lies between named numbers: a gap inside the range must give an empty text, not a
  // neighbour's name.
  for (const Case& c : std::initializer_list<Case>{{1, "Component"},
                                                    {3, "IEEE Symbol"},
                                                    {10, "RoundRectangle"},
                                                    {17, "Power Port"},
                                                    {22, "No ERC"},
                                                    {108, "Harness Splice"},
                                                    {109, "Harness Layout Label"},
                                                    {111, "Harness Bundle"},
                                                    {129, "Object Definition"},
                                                    {226, "Hyperlink"},
                                                    {19, ""}}) {
    EXPECT_EQ(interop_record_kind_name(c.number), c.name) << c.number;
  }
}

TEST(SchLibTextKey, Classification) {
  struct Case {
    const char* key;
    bool text;
  };
  // The near misses mark the edges of the rule: "GUID" counts but "UID" does not, and "DESIMP"
  // needs a number after it, so "DESIMP0" is text while the bare prefix is not.
  for (const Case& c : std::initializer_list<Case>{{"Text", true},
                                                    {"%UTF8%Text", true},
                                                    {"designator", true},
                                                    {"UniqueID", true},
                                                    {"KeyComponentUniqueId", true},
                                                    {"VaultGUID", true},
                                                    {"GUID", true},
                                                    {"UID", false},
                                                    {"DESIMP0", true},
                                                    {"DESIMP", false},
                                                    {"ModelDataFileKind12", true},
                                                    {"MODELDATAFILEKIND", false},
                                                    {"DesImp1x", false},
                                                    {"Location.X", false},
                                                    {"Color", false}}) {
    EXPECT_EQ(is_schlib_text_key(c.key), c.text) << c.key;
  }
}

}  // namespace
}  // namespace norvex::sch::json
