#include "core/uuid.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace norvex::core {
namespace {

TEST(Uuid, ReadsTheFourTextFormsAndRefusesOthers) {
  const std::string canonical = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
  for (const char* text : {"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
                           "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", "urn:uuid:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9",
                           "URN:UUID:0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"}) {
    auto uuid = parse_uuid(text);
    ASSERT_TRUE(uuid) << text;
    EXPECT_EQ(format_uuid_hyphenated(*uuid, true), canonical) << text;
  }
  for (const char* text : {"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f", "0a1b2c3d4e5f60718293a4b5c6d7e8fg",
                           "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "0a1b2c3d-4e5f6-071-8293-a4b5c6d7e8f9",
                           "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9 ", "urn:uuix:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9",
                           "{0a1b2c3d4e5f60718293a4b5c6d7e8f9}", ""}) {
    EXPECT_FALSE(parse_uuid(text)) << text;
  }
  EXPECT_EQ(format_uuid_hyphenated(*parse_uuid("0A1B2C3D4E5F60718293A4B5C6D7E8F9"), false),
            "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
}

// Written into a caller's bytes: exactly the 36 of the text form, in either case, and nothing
// past them.
TEST(Uuid, WritesTheHyphenatedFormIntoTheCallersBytesOnly) {
  struct Case {
    const char* uuid;
    bool upper_case;
    const char* text;
  };
  for (const Case& c : {Case{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", false, "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"},
                        Case{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", true, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"},
                        Case{"00000000000000000000000000000000", false, "00000000-0000-0000-0000-000000000000"},
                        Case{"ffffffffffffffffffffffffffffffff", true, "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"}}) {
    const auto uuid = parse_uuid(c.uuid);
    ASSERT_TRUE(uuid) << c.uuid;
    std::string bytes(kUuidTextBytes + 4, '#');
    write_uuid_hyphenated(*uuid, c.upper_case, std::span<char, kUuidTextBytes>(bytes.data() + 2, kUuidTextBytes));
    EXPECT_EQ(bytes, std::string("##") + c.text + "##") << c.uuid;
    EXPECT_EQ(format_uuid_hyphenated(*uuid, c.upper_case), c.text) << c.uuid;
  }
}

// A name of this many letters, running through the alphabet again and again.
std::string alphabet_run(std::size_t length) {
  std::string name;
  for (std::size_t i = 0; i < length; ++i) name.push_back(static_cast<char>('a' + i % 26));
  return name;
}

// Known identities of both namespaces; the lengths put the digest's padding in the first block,
// exactly at its end, in a second block, and the name across several blocks (and across more
// than the digest is given at once).
TEST(Uuid, NameBasedVersionFiveHashesNamespaceAndName) {
  const auto dns = parse_uuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  ASSERT_TRUE(dns);
  struct Case {
    Uuid name_space;
    std::string name;
    const char* uuid;
  };
  const Case cases[] = {
      {*dns, "python.org", "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
      {kUrlNamespace, "http://python.org/", "4c565f0d-3f5a-5890-b41b-20cf47701c5e"},
      {kUrlNamespace, "", "1b4db7eb-4057-5ddf-91e0-36dec72071f5"},
      {kUrlNamespace, std::string(39, 'n'), "ffcd4927-c421-558e-a92c-9c9935bda703"},
      {kUrlNamespace, std::string(40, 'n'), "2797109c-3d61-556d-a3cb-ba1eb6518b98"},
      {kUrlNamespace, std::string(48, 'n'), "e397c279-edd4-54c7-babd-7630e29c8a35"},
      {kUrlNamespace, std::string(55, 'x'), "d7c769b2-da3b-59fa-bdd6-2f3e8c5ed303"},
      {kUrlNamespace, "norvex.system.c0:instance:sys\\1", "83e5a264-e7e5-5fdb-a837-5bab8c0bc4f7"},
      {kUrlNamespace, "\xc3\x9c" "n\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9/\xe2\x98\x83", "9510a08c-bb09-5ef8-9acf-51bd7baebeb9"},
      {kUrlNamespace, alphabet_run(700), "8afd79a3-957c-566f-9dc9-5cbd3d06e4fb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_uuid_hyphenated(name_based_uuid_v5(c.name_space, c.name), false), c.uuid) << c.name;
    // The name cut into pieces anywhere (an empty piece among them) hashes as the whole name.
    const std::string_view name = c.name;
    for (std::size_t cut = 0; cut <= name.size(); cut += 7) {
      const std::string_view pieces[] = {name.substr(0, cut), {}, name.substr(cut)};
      EXPECT_EQ(format_uuid_hyphenated(name_based_uuid_v5(c.name_space, pieces), false), c.uuid)
          << c.name << " cut at " << cut;
      // The part before the cut as the common beginning of many names, hashed once.
      const NameBasedUuidV5 shared(c.name_space, name.substr(0, cut));
      EXPECT_EQ(format_uuid_hyphenated(shared.uuid_of(std::span(pieces).subspan(1)), false), c.uuid)
          << c.name << " begun up to " << cut;
    }
    // Many short pieces, more of them than the digest is given at once.
    std::vector<std::string_view> short_pieces;
    for (std::size_t at = 0; at < name.size(); at += 13) short_pieces.push_back(name.substr(at, 13));
    EXPECT_EQ(format_uuid_hyphenated(name_based_uuid_v5(c.name_space, short_pieces), false), c.uuid)
        << c.name << " in pieces of 13";
  }
}

}  // namespace
}  // namespace norvex::core
