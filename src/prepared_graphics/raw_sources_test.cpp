/*
 * Builds small schematic documents in memory, collects their raw sources and checks which records
 * get a locator, which locator it is, and which broken ownership or limits end the collection.
 * Each document starts as record texts read by the schdoc test support; a test may then change
 * owners, UniqueIDs or loaded flags, and only afterwards collects. The first group of tests
 * compares locators as JSON text, or the whole outcome as an error message. The second group
 * copies a claim out of a collected map, alters one part of it and resolves it against the same
 * map, so every failure comes down to that one part.
 */
#include "design/json_documents.hpp"
#include "prepared_graphics/raw_sources.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::prepared_graphics {
namespace {

namespace jo = design::internal::json_output;
using sch::schdoc::ObjectHandle;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;
using schematic::paint_ir::PaintRecordKind;
using schematic::paint_ir::PaintSource;

// The path's 15 bytes enter the expected byte total in LimitsAreStrict, which takes them from
// size(), so another path may be put here without touching that sum.
constexpr std::string_view kRawPath = "/p/Sheet.SchDoc";

// A document of the sheet record and the given FileHeader records (the first given is record 1).
SchDocument sheet_of(const std::vector<std::string>& records) {
  // The sheet record goes in front, so handle 0 is the sheet and the position of a given record in
  // the list is also its index for handle_at and set_owner.
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  return sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(all)}});
}

ObjectHandle handle_at(const SchDocument& document, std::size_t i) { return document.in(Warehouse::FileHeader).handles[i]; }

// Sets the owner by handle on the document already read, which lets a test build owners that do
// not exist, own themselves or form a ring. It has to run before the collection, which reads the
// owners.
void set_owner(SchDocument& document, std::size_t child, std::optional<ObjectHandle> owner) {
  document.in(Warehouse::FileHeader).owners.set(child, owner);
}

// Comparing the written text checks the locator's form, owner key, record kind and UniqueID or
// ordinal in one go, and gives a readable difference when a test fails.
std::string locator_json(const jo::OwnedSourceLocator& locator) {
  auto buffer = jo::JsonByteVec::growable();
  EXPECT_TRUE(jo::write_json(buffer, locator));
  return buffer.bytes();
}

// The locator of the FileHeader record at `i` as JSON, or "none" when it is no raw source.
std::string located(const RawSourceMap& sources, const SchDocument& document, std::size_t i) {
  // Walking the map makes every key not yet asked for, so a test about keys made on demand must
  // not come through here first.
  for (const auto& [key, source] : sources) {
    if (source.handle == handle_at(document, i)) return locator_json(source.source_key.locator);
  }
  return "none";
}

// A failed collection is reported here and an empty map returned, so the caller's lookups still
// run and answer "none" instead of reading an absent value.
RawSourceMap collected(const SchDocument& document, const design::internal::project::ContractLimits& limits = {}) {
  auto sources = collect_raw_schematic_sources(document, kRawPath, limits);
  EXPECT_TRUE(sources) << (sources ? "" : sources.error().message());
  return sources ? *sources : RawSourceMap{};
}

// Turns the outcome into one text, "ok" or the exact message, so that a test also proves which
// check ended the collection and not merely that one did.
std::string failure(const SchDocument& document, const design::internal::project::ContractLimits& limits = {}) {
  auto sources = collect_raw_schematic_sources(document, kRawPath, limits);
  return sources ? "ok" : sources.error().message();
}

TEST(RawSources, OrdinalsCountEveryRecordUnderItsOwner) {
  SchDocument document = sheet_of({"|RECORD=14|OwnerIndex=0|UniqueID=RECT", "|RECORD=13|OwnerIndex=0",
                                   "|RECORD=4|OwnerIndex=0|Text=a"});
  // The label belongs to the sheet record itself, which counts as no owner.
  set_owner(document, 3, handle_at(document, 0));
  const RawSourceMap sources = collected(document);
  EXPECT_EQ(located(sources, document, 2),
            R"({"kind":"source_ordinal","owner_source_key":null,"record_kind":"line","source_ordinal":2})");
  EXPECT_EQ(located(sources, document, 3),
            R"({"kind":"source_ordinal","owner_source_key":null,"record_kind":"label","source_ordinal":3})");
  EXPECT_EQ(located(sources, document, 1),
            R"({"kind":"persisted_uid","owner_source_key":null,"record_kind":"rectangle","unique_id":"RECT"})");
  // Every key is the key of its locator, and names the page's document.
  for (const auto& [key, source] : sources) {
    // The key is worked out afresh from the locator, so a key stored beside the wrong source would
    // show up here.
    EXPECT_EQ(key, design::internal::prepared_compiled_view::source_key_of_locator(source.source_key.locator));
    EXPECT_EQ(source.source_key.document_path, kRawPath);
  }
}

TEST(RawSources, AChildNamesItsOwnersKey) {
  SchDocument document = sheet_of({"|RECORD=1|OwnerIndex=0|UniqueID=COMP", "|RECORD=2|OwnerIndex=1|UniqueID=PIN",
                                   "|RECORD=41|OwnerIndex=1|Name=Comment|Text=x"});
  set_owner(document, 2, handle_at(document, 1));
  set_owner(document, 3, handle_at(document, 1));
  const RawSourceMap sources = collected(document);
  // The component lies directly on the sheet, so its own locator has no owner. Its key is computed
  // apart from the map and then expected inside both children's locators.
  const std::string component_key = design::internal::prepared_compiled_view::source_key_of_locator(
      jo::PersistedUidLocator{std::nullopt, PaintRecordKind::Component, "COMP"});
  EXPECT_EQ(located(sources, document, 2), R"({"kind":"persisted_uid","owner_source_key":")" + component_key +
                                               R"(","record_kind":"pin","unique_id":"PIN"})");
  // Counting starts again under each owner: among the component's children the pin holds 0 and the
  // parameter 1, though the parameter is record 3 of the sheet.
  EXPECT_EQ(located(sources, document, 3), R"({"kind":"source_ordinal","owner_source_key":")" + component_key +
                                               R"(","record_kind":"parameter","source_ordinal":1})");
}

TEST(RawSources, ALocatorsKeyIsItsSourcesKey) {
  SchDocument document = sheet_of({"|RECORD=1|OwnerIndex=0|UniqueID=COMP", "|RECORD=2|OwnerIndex=1|UniqueID=PIN",
                                   "|RECORD=41|OwnerIndex=1|Name=Comment|Text=x", "|RECORD=13"});
  set_owner(document, 2, handle_at(document, 1));
  set_owner(document, 3, handle_at(document, 1));
  const RawSourceMap sources = collected(document);
  const auto key_of = [](const auto& locator) {
    return design::internal::prepared_compiled_view::source_key_of_locator(locator);
  };
  const std::string component_key = key_of(jo::PersistedUidLocator{std::nullopt, PaintRecordKind::Component, "COMP"});
  // The owner's key is made as its children are located, the others only as they are asked for:
  // each answer is the key of that very locator, and names its source.
  for (const jo::OwnedSourceLocator& locator : std::vector<jo::OwnedSourceLocator>{
           jo::PersistedUidLocator{std::nullopt, PaintRecordKind::Component, "COMP"},
           jo::PersistedUidLocator{component_key, PaintRecordKind::Pin, "PIN"},
           jo::SourceOrdinalLocator{component_key, PaintRecordKind::Parameter, 1},
           jo::SourceOrdinalLocator{std::nullopt, PaintRecordKind::Line, 2}}) {
    // The list holds the two persisted forms, while key_of takes the wider locator type that also
    // admits a placement; visiting hands over the bare form, which converts to it.
    const auto key = std::visit([&](const auto& form) { return sources.key_of(form); }, locator);
    ASSERT_TRUE(key.has_value()) << locator_json(locator);
    EXPECT_EQ(*key, key_of(locator)) << locator_json(locator);
    ASSERT_NE(sources.find_locator(locator), sources.end()) << locator_json(locator);
    EXPECT_EQ(sources.find_locator(locator)->second.source_key.locator, locator);
    // Only the key is given, without a claimed locator, so the search goes over all keys and must
    // still end at the same source.
    EXPECT_EQ(sources.find(*key)->second.source_key.locator, locator);
  }
  // No source has these locators.
  EXPECT_FALSE(sources.key_of(jo::SourceOrdinalLocator{std::nullopt, PaintRecordKind::Line, 99}));
  // The pin exists, but under the component. The owner is part of the locator, so the same kind
  // and UniqueID without it name nothing.
  EXPECT_FALSE(sources.key_of(jo::PersistedUidLocator{std::nullopt, PaintRecordKind::Pin, "PIN"}));
  // Kind and UniqueID are those of the component, yet a placement is not one of the persisted
  // forms and so has no key.
  EXPECT_FALSE(sources.key_of(schematic::paint_ir::PlacementLocator{"base", "i", PaintRecordKind::Component, "COMP"}));
}

TEST(RawSources, RepeatedUniqueIdsNameNothingWithinOneKind) {
  // Records 1 and 2 are rectangles sharing a UniqueID; record 3 is a line with the same text.
  // Uniqueness is judged per kind, so the line keeps its locator while both rectangles lose
  // theirs, with no fallback to an ordinal.
  SchDocument document = sheet_of({"|RECORD=14|UniqueID=SAME", "|RECORD=14|UniqueID=SAME", "|RECORD=13|UniqueID=SAME",
                                   "|RECORD=4|Text=child|UniqueID=KID", "|RECORD=4|Text=free|UniqueID=OWN"});
  // The label's own UniqueID is unique, but its locator would need the key of rectangle 1, which
  // has none.
  set_owner(document, 4, handle_at(document, 1));
  const RawSourceMap sources = collected(document);
  EXPECT_EQ(located(sources, document, 1), "none");
  EXPECT_EQ(located(sources, document, 2), "none");
  EXPECT_EQ(located(sources, document, 4), "none");  // its owner has no locator
  EXPECT_EQ(located(sources, document, 3),
            R"({"kind":"persisted_uid","owner_source_key":null,"record_kind":"line","unique_id":"SAME"})");
  EXPECT_NE(located(sources, document, 5), "none");
}

TEST(RawSources, TheStoredUniqueIdMustBeTheParsedOne) {
  // Four ways a stored UniqueID can read: a UTF-8 twin, which wins over the plain field; an empty
  // one, which does not fall back to an ordinal; one changed after reading; and one with spaces
  // around it, which are trimmed in the locator.
  SchDocument document = sheet_of({"|RECORD=14|UniqueID=PLAIN|%UTF8%UniqueID=TWIN", "|RECORD=14|UniqueID=",
                                   "|RECORD=14|UniqueID=READ", "|RECORD=14|UniqueID= PAD "});
  document.in(Warehouse::FileHeader).records[3].common_mut().set_unique_id("CHANGED");
  const RawSourceMap sources = collected(document);
  EXPECT_EQ(located(sources, document, 1),
            R"({"kind":"persisted_uid","owner_source_key":null,"record_kind":"rectangle","unique_id":"TWIN"})");
  EXPECT_EQ(located(sources, document, 2), "none");  // an empty stored UniqueID names nothing
  EXPECT_EQ(located(sources, document, 3), "none");  // regenerated since it was read
  EXPECT_EQ(located(sources, document, 4),
            R"({"kind":"persisted_uid","owner_source_key":null,"record_kind":"rectangle","unique_id":"PAD"})");
}

TEST(RawSources, RecordsTheProgramMadeAreNoSources) {
  SchDocument document = sheet_of({"|RECORD=13", "|RECORD=13"});
  // The record loses its own locator but keeps its place among its siblings: the second line still
  // has ordinal 2, not 1.
  document.in(Warehouse::FileHeader).records[1].common_mut().loaded = false;
  const RawSourceMap sources = collected(document);
  EXPECT_EQ(located(sources, document, 1), "none");
  EXPECT_EQ(located(sources, document, 2),
            R"({"kind":"source_ordinal","owner_source_key":null,"record_kind":"line","source_ordinal":2})");
}

TEST(RawSources, BrokenOwnershipEndsTheCollection) {
  SchDocument missing = sheet_of({"|RECORD=13"});
  // The document id is a real one and only the serial matches no record, so the lookup of the
  // owner itself fails.
  set_owner(missing, 1, ObjectHandle{handle_at(missing, 0).document_id, 999999});
  EXPECT_EQ(failure(missing), "raw schematic source owner unavailable");

  SchDocument self = sheet_of({"|RECORD=13"});
  set_owner(self, 1, handle_at(self, 1));
  EXPECT_EQ(failure(self), "raw source owner cycle");

  SchDocument ring = sheet_of({"|RECORD=13", "|RECORD=14", "|RECORD=4|Text=x"});
  // Record 1 is owned by 2, 2 by 3 and 3 by 1, so no record in the ring can be located before the
  // others.
  set_owner(ring, 1, handle_at(ring, 2));
  set_owner(ring, 2, handle_at(ring, 3));
  set_owner(ring, 3, handle_at(ring, 1));
  EXPECT_EQ(failure(ring), "raw source owner cycle");
}

// A record listed first, then `owners` records each owning the one before it: resolving the
// first goes as deep as there are owners.
SchDocument owners_after_what_they_own(std::size_t owners) {
  SchDocument document = sheet_of(std::vector<std::string>(owners + 1, "|RECORD=14"));
  for (std::size_t i = 1; i <= owners; ++i) set_owner(document, i, handle_at(document, i + 1));
  return document;
}

TEST(RawSources, NestingIsBoundedByTheRecursionLimit) {
  // Here 129 rectangles make 128 steps from the first record to its last owner, the deepest that
  // passes; one more owner is refused.
  EXPECT_EQ(failure(owners_after_what_they_own(128)), "ok");
  EXPECT_EQ(failure(owners_after_what_they_own(129)), "depth_limit at /source: raw source owner nesting exceeds limit");
  // Owners listed before their children are resolved already: any chain length passes.
  SchDocument forward = sheet_of(std::vector<std::string>(300, "|RECORD=14"));
  for (std::size_t i = 2; i <= 300; ++i) set_owner(forward, i, handle_at(forward, i - 1));
  EXPECT_EQ(failure(forward), "ok");
}

TEST(RawSources, LimitsAreStrict) {
  const SchDocument document = sheet_of({"|RECORD=14|UniqueID=ABCD", "|RECORD=13"});
  design::internal::project::ContractLimits limits;
  // The sheet record counts too: sheet, rectangle and line make 3, and a limit equal to the count
  // still passes.
  limits.max_graphical_links = 3;
  EXPECT_EQ(failure(document, limits), "ok");
  limits.max_graphical_links = 2;
  EXPECT_EQ(failure(document, limits), "collection_limit at /graphics: graphics relationships exceed limit");
  limits = {};
  // "ABCD" is exactly 4 bytes and passes. The 15-byte document path does not trip this limit; it
  // counts only toward the total below.
  limits.max_string_bytes = 4;
  EXPECT_EQ(failure(document, limits), "ok");
  limits.max_string_bytes = 3;
  EXPECT_EQ(failure(document, limits), "string_limit at /graphics: graphics text exceeds limit");
  // Three located records: 156 each, the UniqueID's 4 bytes, and the path once per record.
  limits = {};
  // 468 for the three records, 4 for the UniqueID and 45 for the paths make 517 bytes, which pass;
  // 516 do not.
  limits.max_total_string_bytes = 3 * 156 + 4 + 3 * kRawPath.size();
  EXPECT_EQ(failure(document, limits), "ok");
  limits.max_total_string_bytes -= 1;
  EXPECT_EQ(failure(document, limits), "string_limit at /source: raw source locator strings exceed limit");
}

// ---- Resolution of a drawn group's claim

PaintSource claim_of(const RawSourceMap::value_type& entry, std::optional<std::string> unique_id) {
  PaintSource source;
  source.source_key = entry.first;
  // Locator and kind are taken from the same entry, so they agree until a case changes one. The
  // UniqueID comes from the caller, because the contradiction cases need it to differ.
  std::visit([&](const auto& l) { source.locator = l; source.record_kind = l.record_kind; }, entry.second.source_key.locator);
  source.unique_id = std::move(unique_id);
  return source;
}

TEST(PaintSourceResolution, OnlyTheExactRetainedClaimResolves) {
  const SchDocument document = sheet_of({"|RECORD=14|UniqueID=RECT", "|RECORD=13"});
  const RawSourceMap sources = collected(document);
  const RawSourceMap::value_type* persisted = nullptr;
  const RawSourceMap::value_type* ordinal = nullptr;
  for (const auto& entry : sources) {
    // A later match replaces an earlier one and entries follow the sheet's order, so this ends at
    // the rectangle, the only record after the sheet with a UniqueID.
    if (std::holds_alternative<jo::PersistedUidLocator>(entry.second.source_key.locator)) persisted = &entry;
    if (located(sources, document, 2) == locator_json(entry.second.source_key.locator)) ordinal = &entry;
  }
  ASSERT_NE(persisted, nullptr);
  ASSERT_NE(ordinal, nullptr);

  const auto resolved = [&](const PaintSource& claim) {
    auto result = resolve_paint_source(sources, claim);
    return result ? std::string("ok") : result.error().message();
  };
  EXPECT_EQ(resolved(claim_of(*persisted, "RECT")), "ok");
  EXPECT_EQ(resolved(claim_of(*ordinal, std::nullopt)), "ok");
  // The result points at the map's own entry, not at a copy, so it may be used only while the map
  // lives.
  EXPECT_EQ(resolve_paint_source(sources, claim_of(*persisted, "RECT")).value(), &persisted->second);

  struct Case {
    const char* name;
    PaintSource claim;
    const char* error;
  };
  PaintSource unknown = claim_of(*persisted, "RECT");
  // The locator is still that of a retained source; an unknown key alone is enough to refuse the
  // claim.
  unknown.source_key = "source:sha256:0000";
  PaintSource placement = claim_of(*persisted, "RECT");
  placement.locator = schematic::paint_ir::PlacementLocator{"base", "i", PaintRecordKind::Rectangle, "RECT"};
  PaintSource off_by_one = claim_of(*ordinal, std::nullopt);
  // The key still finds the line with ordinal 2, and comparing it with the claimed 3 is what
  // fails.
  std::get<jo::SourceOrdinalLocator>(off_by_one.locator).source_ordinal += 1;
  // The key of one source claimed with the locator of another is still the first one's claim.
  PaintSource swapped = claim_of(*ordinal, std::nullopt);
  swapped.source_key = persisted->first;
  PaintSource owned = claim_of(*ordinal, std::nullopt);
  std::get<jo::SourceOrdinalLocator>(owned.locator).owner_source_key = persisted->first;
  PaintSource ordinal_with_uid = claim_of(*ordinal, "RECT");
  PaintSource uid_without_uid = claim_of(*persisted, std::nullopt);
  PaintSource other_uid = claim_of(*persisted, "RECT2");
  PaintSource other_kind = claim_of(*persisted, "RECT");
  // The locator still says rectangle; only the kind stated beside it changes, which must be caught
  // separately.
  other_kind.record_kind = PaintRecordKind::Line;
  const std::vector<Case> cases{
      {"unknown key", unknown, "paint source locator is not retained raw source evidence"},
      {"placement", placement, "data did not match any variant of untagged enum OwnedSourceLocator"},
      {"ordinal off by one", off_by_one, "paint source locator disagrees with retained raw source"},
      {"another source's locator", swapped, "paint source locator disagrees with retained raw source"},
      {"owner where none is", owned, "paint source locator disagrees with retained raw source"},
      {"ordinal with a UniqueID", ordinal_with_uid, "paint source link kind or UID contradicts its locator"},
      {"UniqueID missing", uid_without_uid, "paint source link kind or UID contradicts its locator"},
      {"UniqueID differs", other_uid, "paint source link kind or UID contradicts its locator"},
      {"kind differs", other_kind, "paint source link kind or UID contradicts its locator"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolved(c.claim), c.error) << c.name;
}

TEST(PaintSourceResolution, AClaimEqualToItsRetainedLocatorResolvesOnlyWhereItsTextReadsBack) {
  const SchDocument document = sheet_of({"|RECORD=14|UniqueID=RECT"});
  const RawSourceMap collected_sources = collected(document);
  const auto found = std::find_if(collected_sources.begin(), collected_sources.end(), [](const auto& entry) {
    return std::holds_alternative<jo::PersistedUidLocator>(entry.second.source_key.locator);
  });
  ASSERT_NE(found, collected_sources.end());
  struct Case {
    const char* owner;
    bool resolves;
  };
  // A text that is not UTF-8 cannot be read back, so no claim of it names the record, however
  // equal the two locators are.
  for (const Case& c : {Case{"source:sha256:00", true}, Case{"caf\xC3\xA9", true}, Case{"a\x01b", true},
                        Case{"a\xFFb", false}}) {
    RawSourceMap::value_type entry = *found;
    // The entry keeps its collected key although its locator changes. The map takes given keys as
    // they are, and resolving compares locators without computing the digest again.
    std::get<jo::PersistedUidLocator>(entry.second.source_key.locator).owner_source_key = std::string(c.owner);
    const RawSourceMap sources{entry};
    // Copied from the entry, the claim equals the retained locator in every case, so only reading
    // the text back can tell the cases apart.
    const PaintSource claim = claim_of(*sources.begin(), "RECT");
    const auto result = resolve_paint_source(sources, claim);
    EXPECT_EQ(result.has_value(), c.resolves) << c.owner << (result ? "" : result.error().message());
    if (result) EXPECT_EQ(*result, &sources.begin()->second) << c.owner;
  }
}

}  // namespace
}  // namespace norvex::prepared_graphics
