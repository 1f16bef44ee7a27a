/*
 * Runs the collector over a small sheet parsed from record text and checks which records come out,
 * in what order and with which locators. Both tests read the same sheet: one compares each row
 * with a written expectation while an ignore preparation is in force, the other compares two runs
 * made without it.
 */
#include "design/prepared_compiled_view/owned_source_records.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "design/prepared_compiled_view/source_locator_key.hpp"
#include "design/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::prepared_compiled_view {
namespace {

using json_output::PersistedUidLocator;
using json_output::SchematicObjectKind;
using json_output::SourceOrdinalLocator;
namespace fixture = sch::schdoc::testing;

// A sheet whose records exercise every way a record gets, or misses, a locator.
sch::schdoc::SchDocument locator_sheet() {
  // OwnerIndex counts from the sheet record as 0, so a record put in the middle shifts the owners
  // as well as the ordinals. Records 5 and 6 share an id at the top level, so neither gets a
  // locator, and pin 7 loses its own because its owner is 5. Records 1 and 9 have no locatable
  // kind.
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
  // The view holds the addresses of these three locals, so they must live until the collector has
  // returned.
  const std::vector<source::SourceView> views{{&identity, &document, &*ignore}};
  // View 4 does not exist among the one view given; the collector passes over such a document
  // without an error, so it adds no row.
  const std::vector<LogicalSourceDocument> documents{{"doc-main", 0}, {"doc-missing", 4}};
  auto records = collect_owned_source_records(documents, views);
  ASSERT_TRUE(records.has_value()) << records.error().structured();

  // Named apart because the pin's expected owner key is computed from this very locator.
  const PersistedUidLocator component{std::nullopt, SchematicObjectKind::Component, "COMPAAAA"};
  // Ordinals count siblings under one owner. The junction is record 10, and the pins at 4 and 7
  // count under their components, which leaves 10 - 2 = 8.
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
  // Stops the test on a wrong count, since the loop indexes both lists by the same position.
  ASSERT_EQ(records->size(), expected.size());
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
  // Both documents use view 0, so the sheet is listed twice under different names. Each listing
  // has six rows: sheet, wire, component, pin, net label and junction.
  const std::vector<LogicalSourceDocument> documents{{"a", 0}, {"b", 0}};
  auto first = collect_owned_source_records(documents, views);
  auto second = collect_owned_source_records(documents, views);
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(*first, *second);
  // Without an ignore preparation the ignored label is listed too, once per document.
  EXPECT_EQ(first->size(), 12u);
}

}  // namespace
}  // namespace norvex::design::prepared_compiled_view
