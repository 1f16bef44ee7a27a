/*
 * Pins the canonical identity text and the UUIDs hashed from it, since a change in the text
 * changes the identities. The tests go from the text of single values to whole identities, then to
 * the writer's placing of commas.
 */
#include "design/internal/prepared_identity/identity_text.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::prepared_identity {
namespace {

using core::JsonValue;

TEST(IdentityText, WritesCompactAsciiWithItsOwnEscapes) {
  struct Case {
    JsonValue value;
    std::string text;
  };
  // The bytes F0 9F 98 80 are U+1F600: less 0x10000 that leaves 0xF600, whose upper ten bits 0x3D
  // give d83d and lower ten bits 0x200 give de00. The solidus stays bare, and the object keeps b
  // before a because members are not sorted.
  const Case cases[] = {
      {JsonValue::array({JsonValue::string("norvex.design.identity.c0"), JsonValue::string("schematic-refactor"),
                         JsonValue::string("net"), JsonValue::array()}),
       R"(["norvex.design.identity.c0","schematic-refactor","net",[]])"},
      {JsonValue::string("\xC3\xA9"), R"("\u00e9")"},
      {JsonValue::string("\xF0\x9F\x98\x80"), R"("\ud83d\ude00")"},
      {JsonValue::string("\x7F~"), R"("\u007f~")"},
      {JsonValue::string("\x1F\x01"), R"("\u001f\u0001")"},
      {JsonValue::string("\"\\/\b\f\n\r\t"), R"("\"\\/\b\f\n\r\t")"},
      {JsonValue::string("\xFF"), R"("\ufffd")"},
      {JsonValue::array({JsonValue::string("S"), JsonValue::integer(-7), JsonValue(), JsonValue::integer(2)}),
       R"(["S",-7,null,2])"},
      {JsonValue::object({{"b", JsonValue::integer(1)}, {"a", JsonValue::boolean(true)}}), R"({"b":1,"a":true})"},
  };
  for (const Case& c : cases) EXPECT_EQ(canonical_identity_text(c.value), c.text);
}

// Identities computed once with an independent version-5 UUID implementation (URL namespace)
// over the texts shown, kept here so that any change of text or hashing shows.
TEST(IdentityText, IdentitiesMatchAnIndependentNameBasedUuid) {
  struct Case {
    std::string kind;
    JsonValue value;
    std::string identity;
  };
  // The terminal case takes the first case's UUID as its component, the way the builder chains
  // identities.
  const Case cases[] = {
      {"component", JsonValue::array({JsonValue::string(R"(["U-TOP",[],"source:body-1"])")}),
       "eab18873-9b3d-5a6f-a23c-7fb3655fc92e"},
      {"terminal",
       JsonValue::array({JsonValue::string("eab18873-9b3d-5a6f-a23c-7fb3655fc92e"), JsonValue::string("1")}),
       "06f8003b-46c7-55a6-a898-37fb2be17af3"},
      {"net", JsonValue::array(), "fad20060-5507-570d-9e51-1ddbdd0cd851"},
      {"net", JsonValue::array({JsonValue::string("\xC3\xA9\xF0\x9F\x98\x80\x7F\x1F")}),
       "9f4c5407-507f-5b5e-82b5-34a1a6e52515"},
  };
  for (const Case& c : cases) EXPECT_EQ(design_identity_uuid(c.kind, c.value), c.identity) << c.kind;
}

TEST(IdentityText, WriterSeparatesElementsOfNestedArrays) {
  DesignIdentityText writer;
  // A comma goes before each element but the first of its own array: null gets none, while the
  // empty array gets one after the nested array closes.
  writer.open_array().string("a").open_array().null().integer(3).close_array().open_array().close_array().close_array();
  EXPECT_EQ(writer.text(), R"(["a",[null,3],[]])");
}

}  // namespace
}  // namespace norvex::design::internal::prepared_identity
