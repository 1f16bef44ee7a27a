#include "core/uuid.hpp"

#include <gtest/gtest.h>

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

TEST(Uuid, NameBasedVersionFiveHashesNamespaceAndName) {
  const auto dns = parse_uuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  ASSERT_TRUE(dns);
  EXPECT_EQ(format_uuid_hyphenated(name_based_uuid_v5(*dns, "python.org"), false),
            "886313e1-3b8a-5372-9b90-0c9aee199e5d");
}

}  // namespace
}  // namespace norvex::core
