#include "design/internal/prepared_compiled_view/owned_source_records.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "design/json_documents.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::prepared_compiled_view {
namespace {

using json_output::PersistedUidLocator;
using json_output::SchematicObjectKind;
using json_output::SourceOrdinalLocator;
namespace fixture = sch::schdoc::testing;

// A sheet whose records exercise every way a record gets, or misses, a locator.
sch::schdoc::SchDocument locator_sheet() {
  return fixture::read_schdoc({{"FileHeader", fixture::warehouse({
                                                  std::string(fixture::kSheet),                          // 0
                                                  "|RECORD=4|Text=title|Location.X=1|Location.Y=1",        // 1
                                                  "|RECORD=27|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0",      // 2
                                                  "|RECORD=1|UniqueID=COMPAAAA|Location.X=5|Location.Y=5", // 3
                                                  "|RECORD=2|OwnerIndex=3|UniqueID=PINAAAAA|Name=A",      // 4
                                                  "|RECORD=1|UniqueID=DUPCOMPA|Location.X=6|Location.Y=6", // 5
                                                  "|RECORD=1|UniqueID=DUPCOMPA|Location.X=7|Location.Y=7", // 6
                                                  "|RECORD=2|OwnerIndex=5|UniqueID=PINAAAAA|Name=B",      // 7
                                                  "|RECORD=25|Text=X|IgnoreOnLoad=T|Location.X=8|Location.Y=8",  // 8
                                                  "|RECORD=17|Text=GND|IsCrossSheetConnector=T|Location.X=9",    // 9
                                                  "|RECORD=29|Location.X=10|Location.Y=10",              // 10
                                              })}});
}

TEST(OwnedSourceRecords, LocatesByStoredIdOrPositionAndTiesChildrenToTheirOwners) {
  const auto document = locator_sheet();
  auto ignore = source::prepare_source_ignore(document, {});
  ASSERT_TRUE(ignore.has_value());
  const std::string identity = "sheets/Main.SchDoc";
  const std::vector<source::SourceView> views{{&identity, &document, &*ignore}};
  const std::vector<LogicalSourceDocument> documents{{"doc-main", 0}, {"doc-missing", 4}};
  auto records = collect_owned_source_records(documents, views);
  ASSERT_TRUE(records.has_value()) << records.error().structured();

  const PersistedUidLocator component{std::nullopt, SchematicObjectKind::Component, "COMPAAAA"};
  struct Expected {
    json_output::OwnedSourceLocator locator;
    const char* unique_id;
    const char* owner_unique_id;
  };
  // The ignored label still counts among the top-level records: the junction is the ninth.
  const std::vector<Expected> expected{
      {SourceOrdinalLocator{std::nullopt, SchematicObjectKind::Sheet, 0}, "", ""},
      {SourceOrdinalLocator{std::nullopt, SchematicObjectKind::Wire, 2}, "", ""},
      {component, "COMPAAAA", ""},
      {PersistedUidLocator{source_key_of_locator(component), SchematicObjectKind::Pin, "PINAAAAA"}, "PINAAAAA", "COMPAAAA"},
      {SourceOrdinalLocator{std::nullopt, SchematicObjectKind::Junction, 8}, "", ""},
  };
  ASSERT_EQ(records->size(), expected.size());
  // The list stands through the compile's later stages, so it keeps no room beyond its records.
  EXPECT_EQ(records->capacity(), records->size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const OwnedSourceRecord& got = (*records)[i];
    EXPECT_EQ(got.document, "doc-main") << i;
    EXPECT_EQ(got.source_key.document_path, identity) << i;
    EXPECT_EQ(got.source_key.locator, expected[i].locator) << i << ": " << source_locator_text(got.source_key.locator);
    EXPECT_EQ(got.unique_id, expected[i].unique_id) << i;
    EXPECT_EQ(got.owner_unique_id, expected[i].owner_unique_id) << i;
  }
  EXPECT_EQ((*records)[3].record_kind, SchematicObjectKind::Pin);
}

// Two runs over the same sources list the same records in the same order.
TEST(OwnedSourceRecords, SameSourcesSameList) {
  const auto document = locator_sheet();
  const std::string identity = "Main.SchDoc";
  const std::vector<source::SourceView> views{{&identity, &document, nullptr}};
  const std::vector<LogicalSourceDocument> documents{{"a", 0}, {"b", 0}};
  auto first = collect_owned_source_records(documents, views);
  auto second = collect_owned_source_records(documents, views);
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(*first, *second);
  // Without an ignore preparation the ignored label is listed too, once per document.
  EXPECT_EQ(first->size(), 12u);
}

// A UniqueID shared by two records of one RECORD number under one owner tells neither apart,
// even where one of them, a cross-sheet connector, has no locator of its own; shared with a
// record of another number it still tells the record apart.
TEST(OwnedSourceRecords, AUniqueIdSharedUnderOneRecordNumberLocatesNeither) {
  const auto document = fixture::read_schdoc({{"FileHeader", fixture::warehouse({
                                                  std::string(fixture::kSheet),
                                                  "|RECORD=17|UniqueID=SHAREDAA|Text=VCC|Location.X=1|Location.Y=1",
                                                  "|RECORD=17|UniqueID=SHAREDAA|Text=VCC|IsCrossSheetConnector=T|Location.X=2",
                                                  "|RECORD=17|UniqueID=SHAREDBB|Text=GND|Location.X=3|Location.Y=3",
                                                  "|RECORD=4|UniqueID=SHAREDBB|Text=note|Location.X=4|Location.Y=4",
                                              })}});
  const std::string identity = "Ports.SchDoc";
  const std::vector<source::SourceView> views{{&identity, &document, nullptr}};
  const std::vector<LogicalSourceDocument> documents{{"doc", 0}};
  auto records = collect_owned_source_records(documents, views);
  ASSERT_TRUE(records.has_value()) << records.error().structured();
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].source_key.locator,
            json_output::OwnedSourceLocator(SourceOrdinalLocator{std::nullopt, SchematicObjectKind::Sheet, 0}));
  EXPECT_EQ((*records)[1].source_key.locator,
            json_output::OwnedSourceLocator(PersistedUidLocator{std::nullopt, SchematicObjectKind::PowerPort, "SHAREDBB"}));
}

// An owner chain longer than a short scan, listed child first, so that each owner's locator is
// made on the way up from its first child and found again by the next; and a cycle of two, of
// which nothing can be located.
TEST(OwnedSourceRecords, LocatesALongChainChildFirstAndNothingOnACycle) {
  constexpr int kChain = 20;
  std::vector<std::string> rows{std::string(fixture::kSheet)};
  for (int i = 0; i < kChain; ++i) rows.push_back(fmt::format("|RECORD=1|UniqueID=CHAIN{:03}|Location.X={}", i, i));
  rows.push_back("|RECORD=1|UniqueID=CYCLEAAA|Location.X=1");
  rows.push_back("|RECORD=1|UniqueID=CYCLEBBB|Location.X=2");
  auto document = fixture::read_schdoc({{"FileHeader", fixture::warehouse(rows)}});
  auto& list = document.in(sch::schdoc::Warehouse::FileHeader);
  // Each link of the chain is owned by the next; the last stands at the top level.
  for (int i = 0; i + 1 < kChain; ++i) list.owners.set(static_cast<std::size_t>(1 + i), list.handles[static_cast<std::size_t>(2 + i)]);
  list.owners.set(kChain + 1, list.handles[kChain + 2]);
  list.owners.set(kChain + 2, list.handles[kChain + 1]);

  const std::string identity = "Chain.SchDoc";
  const std::vector<source::SourceView> views{{&identity, &document, nullptr}};
  const std::vector<LogicalSourceDocument> documents{{"doc", 0}};
  auto records = collect_owned_source_records(documents, views);
  ASSERT_TRUE(records.has_value()) << records.error().structured();
  ASSERT_EQ(records->size(), 1u + kChain);  // the sheet and the chain
  std::optional<std::string> owner_key;
  for (int i = kChain - 1; i >= 0; --i) {
    const OwnedSourceRecord& got = (*records)[static_cast<std::size_t>(1 + i)];
    const PersistedUidLocator expected{owner_key, SchematicObjectKind::Component, fmt::format("CHAIN{:03}", i)};
    EXPECT_EQ(got.source_key.locator, json_output::OwnedSourceLocator(expected)) << i;
    EXPECT_EQ(got.owner_unique_id, i + 1 < kChain ? fmt::format("CHAIN{:03}", i + 1) : std::string()) << i;
    owner_key = source_key_of_locator(expected);
  }
}

}  // namespace
}  // namespace norvex::design::internal::prepared_compiled_view
