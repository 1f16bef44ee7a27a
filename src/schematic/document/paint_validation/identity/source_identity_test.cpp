/*
 * Pins the exact canonical text of the locator kinds, one complete source key, and the reasons
 * validate_command_source gives for broken sources. The first test hands locators straight to the
 * text and key functions. The second builds sources whose key comes from their own locator and
 * then breaks one property at a time, so an expected reason can be traced to that property.
 * Reasons are compared as exact text, so rewording one in the checks means changing it here too.
 */
#include "schematic/document/paint_validation/identity/source_identity.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic::paint_validation {
namespace {

using namespace paint_ir;

TEST(SourceIdentity, CanonicalTextsOrderMembersByName) {
  struct Case {
    PaintSourceLocator locator;
    std::string text;
  };
  const std::string owner = "source:sha256:" + std::string(64, 'a');
  for (const Case& c : {
           Case{PersistedUidLocator{std::nullopt, PaintRecordKind::Component, "ABCDEFGH"},
                R"({"kind":"persisted_uid","owner_source_key":null,"record_kind":"component","unique_id":"ABCDEFGH"})"},
           Case{SourceOrdinalLocator{owner, PaintRecordKind::Pin, -3},
                R"({"kind":"source_ordinal","owner_source_key":")" + owner +
                    R"(","record_kind":"pin","source_ordinal":-3})"},
           Case{TemplateOrdinalLocator{PaintRecordKind::Line, "t\"\\\t", 0},
                R"({"kind":"template_ordinal","ordinal":0,"record_kind":"line","template_kind":"t\"\\\t"})"},
           Case{SyntheticLocator{PaintRecordKind::Sheet, "caf\xc3\xa9", 7},
                "{\"kind\":\"synthetic\",\"namespace\":\"caf\xc3\xa9\",\"ordinal\":7,\"record_kind\":\"sheet\"}"},
           Case{PlacementLocator{"b", "i", PaintRecordKind::Wire, std::nullopt},
                R"({"base_source_key":"b","instance_id":"i","kind":"placement","record_kind":"wire","unique_id":null})"},
           Case{ExtractionLocator{"b", PaintRecordKind::Bus, "u"},
                R"({"base_source_key":"b","kind":"extraction","record_kind":"bus","unique_id":"u"})"},
       }) {
    // A failed result turns into an empty text here and so fails the comparison.
    EXPECT_EQ(canonical_source_locator(c.locator).value_or(""), c.text);
  }
  // Fixes the digest of the first case's text; any change to member order, escaping or spacing
  // would give another key.
  EXPECT_EQ(locator_source_key(PersistedUidLocator{std::nullopt, PaintRecordKind::Component, "ABCDEFGH"}).value_or(""),
            "source:sha256:49d3ded96388acf32f48b39237263e2a0bee5e39f907ae62f5e3c5ea3d435750");
  EXPECT_FALSE(locator_eq(PersistedUidLocator{std::nullopt, PaintRecordKind::Component, "abc"},
                          PersistedUidLocator{std::nullopt, PaintRecordKind::Component, "ABC"}));
}

TEST(SourceIdentity, CommandSourcesAreCheckedAgainstTheirOwnLocator) {
  // Key and record kind are derived from the locator, but the unique ID is passed separately so
  // that a case can make the two disagree.
  const auto source = [](PaintSourceLocator locator, std::optional<std::string> uid) {
    PaintSource s;
    s.locator = std::move(locator);
    s.source_key = *locator_source_key(s.locator);
    s.record_kind = std::visit([](const auto& l) { return l.record_kind; }, s.locator);
    s.unique_id = std::move(uid);
    return s;
  };
  struct Case {
    PaintSource source;
    const char* failure;
  };
  PaintSource upper = source(PersistedUidLocator{std::nullopt, PaintRecordKind::Pin, "U"}, "U");
  // The prefix "source:sha256:" fills indices 0 to 13, so index 20 is the seventh digit of the
  // digest.
  upper.source_key[20] = 'A';
  PaintSource big_part = source(PersistedUidLocator{std::nullopt, PaintRecordKind::Pin, "U"}, "U");
  // One above kMaxSafeInteger; max_part below is the same source with the largest accepted value.
  big_part.part_id = 9007199254740992;
  PaintSource max_part = big_part;
  max_part.part_id = 9007199254740991;
  PaintSource kind_differs = source(PersistedUidLocator{std::nullopt, PaintRecordKind::Pin, "U"}, "U");
  // Changed after the key was computed, so the key still matches the locator and only the kind
  // disagrees.
  kind_differs.record_kind = PaintRecordKind::Wire;
  for (const Case& c : {
           Case{upper, "invalid source digest syntax"},
           Case{big_part, "integer is outside the safe Nat range"},
           Case{max_part, ""},
           Case{source(PersistedUidLocator{std::nullopt, PaintRecordKind::Pin, "U"}, ""), "empty source unique ID"},
           Case{source(PersistedUidLocator{std::nullopt, PaintRecordKind::Pin, "U"}, "V"),
                "persisted UID differs from link"},
           Case{source(SourceOrdinalLocator{std::nullopt, PaintRecordKind::Pin, 1}, "U"),
                "generated/ordinal UID must be null"},
           Case{source(SyntheticLocator{PaintRecordKind::Pin, "native_1", 1}, std::nullopt), ""},
           Case{source(SyntheticLocator{PaintRecordKind::Pin, "Native", 1}, std::nullopt), "invalid synthetic namespace"},
           Case{source(SyntheticLocator{PaintRecordKind::Pin, "1native", 1}, std::nullopt), "invalid synthetic namespace"},
           Case{source(PersistedUidLocator{"bad", PaintRecordKind::Pin, "U"}, "U"), "invalid owner key syntax"},
           Case{kind_differs, "locator kind differs from link"},
       }) {
    // Several cases share one locator, so a fresh state keeps the keys of one case away from the
    // next.
    SourceValidationState state;
    PaintValidationBudget budget;
    const auto result = validate_command_source(state, c.source, 0, 0, budget);
    // An empty expected reason stands for success.
    EXPECT_EQ(result ? "" : result.error().reason, std::string_view(c.failure));
  }
}

}  // namespace
}  // namespace norvex::schematic::paint_validation
