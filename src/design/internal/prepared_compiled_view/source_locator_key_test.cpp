#include "design/json_documents.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::prepared_compiled_view {
namespace {

using json_output::SchematicObjectKind;

// The expected digests were taken from an independent SHA-256 over the same bytes.
TEST(SourceLocatorKey, CanonicalTextAndKeyOfBothLocatorForms) {
  const json_output::OwnedSourceLocator wire = json_output::SourceOrdinalLocator{std::nullopt, SchematicObjectKind::Wire, 3};
  const std::string wire_text = source_locator_text(wire);
  EXPECT_EQ(wire_text, R"({"kind":"source_ordinal","owner_source_key":null,"record_kind":"wire","source_ordinal":3})");
  EXPECT_EQ(wire_text.size(), 89u);
  const std::string wire_key = source_key_of_locator(wire);
  EXPECT_EQ(wire_key, "source:sha256:68e0bee72dc237e2267fb14ca58d94f6b7143f6c5180438e0e0134e2c42116b3");
  EXPECT_EQ(wire_key.size(), 78u);

  // Only the quotation mark, the backslash and control characters are escaped; other
  // characters stay raw UTF-8.
  const json_output::OwnedSourceLocator pin =
      json_output::PersistedUidLocator{wire_key, SchematicObjectKind::Pin, "AB\"\x01\xC3\xA9"};
  EXPECT_EQ(source_locator_text(pin),
            "{\"kind\":\"persisted_uid\",\"owner_source_key\":\"" + wire_key +
                "\",\"record_kind\":\"pin\",\"unique_id\":\"AB\\\"\\u0001\xC3\xA9\"}");
  EXPECT_EQ(source_key_of_locator(pin), "source:sha256:9466a10cd5ba8a497fb2e0aca7f11ae11db58dfe3ca668f87f35e86907dbfc3c");
}

}  // namespace
}  // namespace norvex::design::internal::prepared_compiled_view
