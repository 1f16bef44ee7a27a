/*
 * Pins down how a diagnostic code turns into its name, which severity a diagnostic ends up stored
 * with, and how repeated unknown fields collapse into one entry of a sink. The first test compares
 * plain values. The second feeds one sink call by call, so its expected counts and positions
 * depend on the order of those calls.
 */
#include "multiboard/diagnostics/diagnostics.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvex::multiboard {
namespace {

using S = MultiboardDiagnosticSeverity;

TEST(MultiboardDiagnostics, NamesAllowedLevelsAndTheDefaultRule) {
  EXPECT_EQ(diagnostic_code_name(MultiboardCode::decode_fallback), "decode_fallback");
  EXPECT_EQ(diagnostic_code_name(MultiboardCode::member_not_norvex_visible), "member_not_norvex_visible");
  // The numeric value is pinned, so a code inserted ahead of this one fails the test.
  EXPECT_EQ(static_cast<int>(MultiboardCode::member_not_norvex_visible), 14);
  EXPECT_EQ(diagnostic_code_name(MultiboardCode::harness_name_cycle), "harness_name_cycle");
  EXPECT_EQ(static_cast<std::size_t>(MultiboardCode::harness_name_cycle) + 1, kFixedMultiboardCodeCount);
  // A free-text code is its own text, also when that text is a fixed code's name.
  const auto free = MultiboardDiagnosticCode::free_text("container_not_zip");
  EXPECT_EQ(diagnostic_code_name(free), "container_not_zip");
  EXPECT_NE(free, MultiboardDiagnosticCode(MultiboardCode::container_not_zip));
  // An empty list goes with having no rule: the free-text row in the table below keeps its
  // fallback.
  EXPECT_TRUE(allowed_severities(free).empty());
  EXPECT_EQ(allowed_severities(MultiboardCode::json_malformed), (std::vector<S>{S::fatal, S::error}));

  struct Case {
    MultiboardDiagnosticCode code;
    std::optional<S> requested;
    S fallback;
    S stored;
  };
  // With nothing requested, some fixed codes override the fallback: container_not_zip turns info
  // into fatal, and id_shared_across_kinds turns error into info.
  for (const Case& c : std::initializer_list<Case>{
           {MultiboardCode::ini_malformed_line, std::nullopt, S::warning, S::warning},
           {MultiboardCode::unknown_type, std::nullopt, S::error, S::error},
           {MultiboardCode::container_not_zip, std::nullopt, S::info, S::fatal},
           {MultiboardCode::id_shared_across_kinds, std::nullopt, S::error, S::info},
           {MultiboardDiagnosticCode::free_text("x"), std::nullopt, S::warning, S::warning},
           {MultiboardCode::member_index_gap, S::info, S::warning, S::info},  // stored as asked
       }) {
    EXPECT_EQ(resolve_diagnostic_severity(c.code, c.requested, c.fallback), c.stored) << diagnostic_code_name(c.code);
  }
}

TEST(MultiboardDiagnostics, UnknownFieldsAreTalliedIntoOneDiagnosticPerTypeAndField) {
  MbsDocDiagnosticSink sink;
  const std::optional<std::string> first_document = "a.MbsDoc";
  record_unknown_field(sink, "module", "foo", first_document);
  // Pushed between two tallies of the same field, to show that the tally finds its entry when it
  // is no longer the last one.
  sink.diagnostics.push_back({.message = "between"});
  record_unknown_field(sink, "module", "foo", std::string("b.MbsDoc"));
  record_unknown_field(sink, "pin", "foo", std::nullopt);
  record_unknown_field(sink, "module", "Foo", std::nullopt);
  record_unknown_field(sink, "module", "foo", std::nullopt);
  // Five recorded fields and one pushed entry make four diagnostics, because module/foo came three
  // times. 'Foo' and 'foo' count apart.
  ASSERT_EQ(sink.diagnostics.size(), 4u);
  const MultiboardDiagnostic& tallied = sink.diagnostics[0];
  EXPECT_EQ(tallied.message, "unknown field 'foo' on module (3 occurrences)");
  // The document of the first occurrence stays; neither b.MbsDoc nor the call without a document
  // replaces it.
  EXPECT_EQ(tallied.document, first_document);
  EXPECT_EQ(tallied.subject, "module");
  EXPECT_EQ(tallied.detail, "foo");
  EXPECT_EQ(tallied.severity, S::info);
  EXPECT_EQ(tallied.line(), "unknown_field: unknown field 'foo' on module (3 occurrences)");
  EXPECT_EQ(sink.diagnostics[1].message, "between");
  EXPECT_EQ(sink.diagnostics[2].message, "unknown field 'foo' on pin (1 occurrence)");
  EXPECT_EQ(sink.diagnostics[3].message, "unknown field 'Foo' on module (1 occurrence)");
}

}  // namespace
}  // namespace norvex::multiboard
