/*
 * Pins the exact printed text of schematic errors and the refusal given by the document limits
 * check. One test runs a table of errors through structured() and message(), then asks two of its
 * rows for their cause; the other changes the limits and reads the error that check() returns.
 * Whole strings are compared, so a renamed, reordered or differently quoted field makes a test
 * fail.
 */
#include "sch/sch_error.hpp"

#include <gtest/gtest.h>

#include "sch/document_limits.hpp"

namespace norvex::sch {
namespace {

TEST(SchError, StructuredForms) {
  using E = SchError;
  struct Case {
    SchError error;
    const char* structured;
  };
  // Between them the rows show an unset optional as None, a set one as Some("..."), and a quote
  // inside a text escaped with a backslash.
  const Case cases[] = {
      {{E::UnknownRecordType{19, std::nullopt, std::nullopt, std::nullopt}},
       "UnknownRecordType { record_id: 19, stream: None, record_index: None, byte_offset: None }"},
      {{E::InvalidValue{"op", "field", "say \"no\""}},
       R"(InvalidValue { operation: "op", field: "field", reason: "say \"no\"" })"},
      {{E::Ole{"open SchLib", "FileHeader", core::CompoundFileError{core::CompoundFileError::InvalidMagic{}}}},
       R"(Ole { operation: "open SchLib", stream: Some("FileHeader"), source: InvalidMagic })"},
      {{E::Decode{"windows-1252", std::nullopt, std::nullopt, "Text", "bad"}},
       R"(Decode { encoding: "windows-1252", stream: None, record_index: None, field: Some("Text"), source_description: "bad" })"},
      {{E::TruncatedRecord{"Data", 2, 40, 100, 7}},
       R"(TruncatedRecord { stream: "Data", record_index: 2, byte_offset: 40, declared_length: 100, available_length: 7 })"},
      {{E::InvalidOwnership{3, 9, "owner after child"}},
       R"(InvalidOwnership { object_index: 3, owner_index: 9, reason: "owner after child" })"},
      {{E::InvalidJsonSyntax{"read", "a.json", 1, 2, core::JsonSyntaxError{"unexpected end", 1, 2}}},
       R"(InvalidJsonSyntax { operation: "read", path: Some("a.json"), line: 1, column: 2, source: Error("unexpected end", line: 1, column: 2) })"},
      {{E::InvalidJsonValue{"read", std::nullopt, "$.a", "not a number"}},
       R"(InvalidJsonValue { operation: "read", path: None, json_path: "$.a", reason: "not a number" })"},
      {{E::UnsupportedVersion{"SchLib", "v4"}}, R"(UnsupportedVersion { document_kind: "SchLib", version: "v4" })"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.structured(), c.structured);
    EXPECT_EQ(c.error.message(), c.structured);
  }
  // Rows are picked by index: 2 is the Ole error, which wraps a container error, and 0 wraps
  // nothing. A row inserted ahead of them shifts both.
  EXPECT_EQ(cases[2].error.cause(), "InvalidMagic");
  EXPECT_EQ(cases[0].error.cause(), std::nullopt);
}

TEST(SchDocumentLimits, RefusesTheFirstMemberAboveItsCeiling) {
  SchDocumentLimits limits;
  EXPECT_TRUE(limits.check());
  // One past the 128 that the expected text gives as the limit.
  limits.json_recursion_depth = 129;
  limits.json_items = 4000000;
  EXPECT_EQ(limits.check().error().structured(),
            R"(LimitExceeded { resource: "json_recursion_depth", actual: 129, limit: 128, stream: None, record_index: None, byte_offset: None })");
  // 268435456 is 256 * 1024 * 1024, a default of 256 MiB.
  EXPECT_EQ(SchDocumentLimits{}.decompressed_blob_bytes, 268435456u);
}

}  // namespace
}  // namespace norvex::sch
