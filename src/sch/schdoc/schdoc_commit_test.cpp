/*
 * Exercises editing, committing and indexing on small documents built in memory from record text.
 * The edit tests pass handles to edit_record and look at the rewrite flags and the built streams.
 * The commit tests change owner handles directly, then call commit_authoring_state, which must
 * turn them back into stored owner fields before the streams are built. The index tests read
 * component views, child lists and handle locations from a document. Record positions matter
 * throughout: handles[i], owners[i] and records[i] describe the same record, and an OwnerIndex
 * counts positions from 0, with the sheet first in FileHeader.
 */
#include "sch/schdoc/schdoc_commit.hpp"

#include <gtest/gtest.h>

#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/schdoc/schdoc_index.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::sch::schdoc {
namespace {

using testing::compound_file;
using testing::read_schdoc;
using testing::kSheet;
using testing::warehouse;

// Takes the same parser as stored records do, so a test record gets its type from the RECORD
// field. A parse failure is reported with EXPECT because the ASSERT macros cannot be used in a
// function that returns a value.
SchRecord parsed(std::vector<std::pair<std::string, std::string>> fields) {
  auto record = parse_schematic_record(RawFields::from_pairs(std::move(fields)));
  EXPECT_TRUE(record.has_value());
  return std::move(*record);
}

// Both documents hold a sheet and one label, so their labels carry equal serials and differ in
// document id alone. A lookup by serial without the id would take the foreign handle for the local
// label.
TEST(SchDocEdit, ForeignAndStaleHandlesAreRefused) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=4|OwnerIndex=0|Text=a"})}});
  SchDocument other = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=4|OwnerIndex=0|Text=b"})}});
  const ObjectHandle label = document.in(Warehouse::FileHeader).handles[1];
  const ObjectHandle foreign = other.in(Warehouse::FileHeader).handles[1];
  ASSERT_EQ(foreign.serial, label.serial);

  struct Case {
    ObjectHandle handle;
    const char* reason;
  };
  // The second case has the right document id but a serial that none of the two records carries,
  // which must give a different reason from the foreign one.
  for (const Case& c : {Case{foreign, "object handle belongs to another document"},
                        Case{ObjectHandle{document.document_id, 99}, "object handle is stale"}}) {
    auto result = edit_record(document, c.handle, parsed({{"RECORD", "4"}, {"Text", "new"}}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().structured(),
              "InvalidValue { operation: \"author SchDoc\", field: \"id\", reason: \"" + std::string(c.reason) + "\" }");
  }
  // A refused edit must not leave the warehouse flagged, or the next write would rebuild a stream
  // in which nothing changed.
  EXPECT_FALSE(document.rewrite_file_header);
  EXPECT_FALSE(locate_authoring_handle(document, foreign).has_value());
}

TEST(SchDocEdit, EditRebuildsOnlyItsWarehouseAndKeepsHandles) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=4|OwnerIndex=0|Text=a"})},
                               {"Additional", warehouse({"|RECORD=4|OwnerIndex=1|Text=x"})}});
  // A copy, not a reference, so the comparison after the edit is against the handles as they were
  // before it.
  const auto before = document.in(Warehouse::FileHeader).handles;
  SchRecord label = document.in(Warehouse::FileHeader).records[1];
  // The edit goes into the record's kept fields, and the Text=b looked for in the built stream
  // comes from here.
  label.common_mut().kept_fields.set(std::string_view("Text"), std::string_view("b"));
  ASSERT_TRUE(edit_record(document, before[1], std::move(label)).has_value());
  EXPECT_TRUE(document.rewrite_file_header);
  EXPECT_FALSE(document.rewrite_additional);
  EXPECT_EQ(document.in(Warehouse::FileHeader).handles, before);
  auto streams = build_schdoc_streams(document);
  ASSERT_TRUE(streams.has_value());
  EXPECT_NE(streams->at("FileHeader")->find("Text=b"), std::string::npos);
  // Compares the contents of the two strings. With its flag unset, Additional must come out byte
  // for byte as it was read.
  EXPECT_EQ(*streams->at("Additional"), *document.stored_streams.at("Additional"));
}

// OwnerIndex alone is ambiguous: with OwnerIndexAdditionalList=T it counts in Additional, without
// it in FileHeader. The commit must therefore update both fields together when an owner changes
// warehouse.
TEST(SchDocCommit, OwnerIndexFollowsOwnerHandles) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=1|OwnerIndex=0"})},
                               {"Additional", warehouse({"|RECORD=1|OwnerIndex=0", "|RECORD=2|OwnerIndex=0|OwnerIndexAdditionalList=T",
                                                         "|RECORD=2|OwnerIndex=0"})},
                               {"ObjectDefinitions", warehouse({"|RECORD=129|OwnerIndex=-1"})}});
  auto& add = document.in(Warehouse::Additional);
  const auto& fh = document.in(Warehouse::FileHeader);
  // Swap the owners of the two pins: the first now hangs under the FileHeader component, the
  // second under the Additional one.
  add.owners.set(1, fh.handles[1]);
  add.owners.set(2, add.handles[0]);
  ASSERT_TRUE(commit_authoring_state(document).has_value());
  const auto& pin_a = add.records[1].common();
  const auto& pin_b = add.records[2].common();
  // The new owner sits at FileHeader position 1, so the index goes from 0 to 1 and the T has to
  // go. Left in place, it would point the pin at Additional position 1, which is the pin itself.
  EXPECT_EQ(pin_a.owner_index, 1);
  EXPECT_FALSE(pin_a.kept_fields.contains("OwnerIndexAdditionalList"));
  // The number was 0 before as well, when it meant the sheet. Here the added T is the whole
  // difference between the old owner and the new one.
  EXPECT_EQ(pin_b.owner_index, 0);
  EXPECT_EQ(pin_b.kept_fields.get("OwnerIndexAdditionalList"), std::optional<std::string_view>("T"));
  EXPECT_EQ(fh.records[0].common().owner_index, 0);
  // An index of -1 names no position and must pass through the commit unchanged.
  EXPECT_EQ(document.in(Warehouse::ObjectDefinitions).records[0].common().owner_index, -1);

  // Serial 1000 was not handed out in this document, so the handle resolves to no position and the
  // commit has to fail rather than store a made-up index.
  add.owners.set(0, ObjectHandle{document.document_id, 1000});
  auto stale = commit_authoring_state(document);
  ASSERT_FALSE(stale.has_value());
  EXPECT_NE(stale.error().structured().find("owner handle is stale"), std::string::npos);
}

// Reading a document and committing owners that did not move leave every record as read, so
// that each is written as its stored bytes; a record whose owner moves is written anew.
TEST(SchDocCommit, OnlyRecordsWhoseOwnersMoveAreChanged) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=1|OwnerIndex=0",
                                                                "|RECORD=2|OwnerIndex=1", "|RECORD=1|OwnerIndex=0"})},
                                      {"Additional", warehouse({"|RECORD=2|OwnerIndex=1"})}});
  // Gives one digit per record, the four of FileHeader first and then the one of Additional, with
  // 1 for a record that may have changed.
  const auto marked = [&] {
    std::string out;
    for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
      for (const SchRecord& record : document.in(w).records) out += record.may_have_changed() ? '1' : '0';
    }
    return out;
  };
  EXPECT_EQ(marked(), "00000");
  ASSERT_TRUE(commit_authoring_state(document).has_value());
  EXPECT_EQ(marked(), "00000");

  auto& fh = document.in(Warehouse::FileHeader);
  // Both pins move from the component at position 1 to the one at position 3. The Additional pin's
  // owner stays in FileHeader, so just its index changes.
  fh.owners.set(2, fh.handles[3]);
  document.in(Warehouse::Additional).owners.set(0, fh.handles[3]);
  ASSERT_TRUE(commit_authoring_state(document).has_value());
  // The third digit is the FileHeader pin and the fifth the Additional pin. The components they
  // left and joined stay unmarked, since ownership is stored on the child.
  EXPECT_EQ(marked(), "00101");
  // The owners were set directly and not through edit_record, so the test raises the flags itself.
  // An unflagged warehouse is written from its stored stream, and the new index would not show.
  document.rewrite_file_header = true;
  document.rewrite_additional = true;
  auto streams = build_schdoc_streams(document);
  ASSERT_TRUE(streams.has_value());
  EXPECT_NE(streams->at("FileHeader")->find("|RECORD=2|OwnerIndex=3"), std::string::npos);
  EXPECT_NE(streams->at("Additional")->find("|RECORD=2|OwnerIndex=3"), std::string::npos);
}

TEST(SchDocCommit, IndexInSheetRenumbering) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=1|OwnerIndex=0",
                                                         "|RECORD=41|OwnerIndex=1|IndexInSheet=-5",
                                                         "|RECORD=41|OwnerIndex=1|IndexInSheet=-2",
                                                         "|RECORD=41|OwnerIndex=1|IndexInSheet=7"})}});
  auto& fh = document.in(Warehouse::FileHeader);
  // Untouched without a request.
  ASSERT_TRUE(commit_authoring_state(document).has_value());
  // The 7 leaves a gap after its siblings, yet a commit does not close it unless the owner is
  // listed in reorder_owners.
  EXPECT_EQ(fh.records[4].common().index_in_sheet(), std::optional<std::int64_t>(7));

  // A new child joins the component as well.
  fh.records.push_back(parsed({{"RECORD", "41"}}));
  // Clears the text fields, so the IndexInSheet expected below for this record can come from
  // nowhere but the commit.
  fh.records.back().common_mut().kept_fields = RawFields();
  // The four lists of a warehouse must stay equal in length, so the new record needs an entry in
  // each. Taking the serial from next_object_serial and advancing it keeps the handle unique in
  // the document.
  fh.handles.push_back(ObjectHandle{document.document_id, document.next_object_serial++});
  fh.owners.push_back(fh.handles[1]);
  // No stored reference exists yet for the new record; its owner handle is what ties it to the
  // component.
  fh.owner_refs.emplace_back();
  // The request names the parent whose children are to be renumbered, not the children themselves.
  document.reorder_owners.insert(fh.handles[1]);
  ASSERT_TRUE(commit_authoring_state(document).has_value());
  // The children follow in record order: the negative values -5 and -2 are kept, 7 becomes 1 and
  // the new child gets 2.
  EXPECT_EQ(fh.records[2].common().index_in_sheet(), std::optional<std::int64_t>(-5));
  EXPECT_EQ(fh.records[3].common().index_in_sheet(), std::optional<std::int64_t>(-2));
  EXPECT_EQ(fh.records[4].common().index_in_sheet(), std::optional<std::int64_t>(1));
  EXPECT_EQ(fh.records[5].common().index_in_sheet(), std::optional<std::int64_t>(2));
  // The commit uses up the request, so a later commit does not renumber again.
  EXPECT_TRUE(document.reorder_owners.empty());
  ASSERT_TRUE(verify_authoring_readback(document).has_value());
  document.rewrite_file_header = true;
  auto streams = build_schdoc_streams(document);
  ASSERT_TRUE(streams.has_value());
  const std::string& text = *streams->at("FileHeader");
  EXPECT_NE(text.find("IndexInSheet=-5"), std::string::npos);
  // The record reports -2 above, but the written text is expected not to spell it out. The search
  // for IndexInSheet=2 below cannot match a -2, because the minus sign comes between.
  EXPECT_EQ(text.find("IndexInSheet=-2"), std::string::npos);
  EXPECT_NE(text.find("IndexInSheet=1"), std::string::npos);
  EXPECT_NE(text.find("IndexInSheet=2"), std::string::npos);
}

TEST(SchDocIndex, ComponentViewsPickCurrentPartPinsAndFootprint) {
  SchDocument document = read_schdoc({{"FileHeader",
                                warehouse({std::string(kSheet),
                                           "|RECORD=1|OwnerIndex=0|CurrentPartId=2|DisplayModeCount=2|DisplayMode=1",
                                           "|RECORD=2|OwnerIndex=1|OwnerPartId=2|OwnerPartDisplayMode=1",
                                           "|RECORD=2|OwnerIndex=1|OwnerPartId=0|OwnerPartDisplayMode=1",
                                           "|RECORD=2|OwnerIndex=1|OwnerPartId=1|OwnerPartDisplayMode=1",
                                           "|RECORD=2|OwnerIndex=1|OwnerPartId=2",
                                           "|RECORD=34|OwnerIndex=1|Text=first", "|RECORD=34|OwnerIndex=1|Text=second",
                                           "|RECORD=44|OwnerIndex=1",
                                           "|RECORD=45|OwnerIndex=8|ModelType=PCBLIBX|IsCurrent=T",
                                           "|RECORD=45|OwnerIndex=8|ModelType=PcbLib|IsCurrent=F",
                                           "|RECORD=45|OwnerIndex=8|ModelType=PcbLib|IsCurrent=T|ModelName=fp"})}});
  // The component shows part 2 in display mode 1. Position 2 matches both, and position 3 has part
  // 0, which goes with the current part too. Position 4 belongs to part 1 and position 5 lacks the
  // display mode, so both drop out.
  const auto views = component_views(document);
  ASSERT_EQ(views.size(), 1u);
  ASSERT_EQ(views[0].pins.size(), 2u);
  const auto& fh = document.in(Warehouse::FileHeader);
  EXPECT_EQ(views[0].pins[0].first, fh.handles[2]);
  EXPECT_EQ(views[0].pins[1].first, fh.handles[3]);
  ASSERT_TRUE(views[0].designator.has_value());
  // Two records of type 34 hang under the component, and the first in record order wins.
  EXPECT_EQ(views[0].designator->first, fh.handles[6]);
  ASSERT_TRUE(views[0].current_footprint.has_value());
  // The models hang under the record at position 8, not directly under the component. Position 9
  // is current but of type PCBLIBX, position 10 is PcbLib but not current, and position 11 meets
  // both conditions.
  EXPECT_EQ(views[0].current_footprint->first, fh.handles[11]);
  const auto pairs = component_pin_pairs(document);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].pin_handle, fh.handles[3]);
  // The pair points into the document's own record vector, so adding records or destroying the
  // document can leave the pointer dangling.
  EXPECT_EQ(pairs[1].pin, &fh.records[3]);
  EXPECT_EQ(pairs[1].component_handle, fh.handles[1]);

  SchDocument bare = read_schdoc({{"FileHeader", warehouse({std::string(kSheet)})}});
  EXPECT_TRUE(component_views(bare).empty());
  EXPECT_TRUE(component_pin_pairs(bare).empty());
}

TEST(SchDocIndex, LocatesHandlesAndListsChildrenAcrossWarehouses) {
  SchDocument document = read_schdoc({{"FileHeader", warehouse({std::string(kSheet), "|RECORD=1|OwnerIndex=0",
                                                         "|RECORD=4|OwnerIndex=1"})},
                               {"Additional", warehouse({"|RECORD=4|OwnerIndex=1", "|RECORD=1|OwnerIndex=0"})},
                               {"ObjectDefinitions", warehouse({"|RECORD=129|OwnerIndex=-1"})}});
  const auto& fh = document.in(Warehouse::FileHeader).handles;
  const auto& add = document.in(Warehouse::Additional).handles;
  const auto& od = document.in(Warehouse::ObjectDefinitions).handles;
  ASSERT_EQ(fh.size() + add.size() + od.size(), 6u);
  // An owner in another warehouse: its children still come FileHeader first.
  document.in(Warehouse::ObjectDefinitions).owners.set(0, fh[1]);
  // Built after the owner was changed above, so that the index sees the ObjectDefinitions record
  // under the FileHeader component.
  const AuthoringIndex index = build_authoring_index(document);

  const auto children = [&](const ObjectHandle& owner) {
    const auto span = index.children(owner);
    // Copies the span into a vector so that it can be compared with an expected list.
    return std::vector<ObjectHandle>(span.begin(), span.end());
  };
  EXPECT_EQ(children(fh[0]), (std::vector<ObjectHandle>{fh[1], add[1]}));
  // Both the record at FileHeader position 2 and the first of Additional store OwnerIndex=1
  // without the Additional flag, so they share this parent.
  EXPECT_EQ(children(fh[1]), (std::vector<ObjectHandle>{fh[2], add[0], od[0]}));
  EXPECT_TRUE(children(fh[2]).empty());
  EXPECT_EQ(index.location(add[1]), (HandleLocation{Warehouse::Additional, 1}));
  EXPECT_EQ(index.location(od[0]), (HandleLocation{Warehouse::ObjectDefinitions, 0}));
  // next_object_serial is the number the next new record would take, so no present record has it.
  EXPECT_FALSE(index.location(ObjectHandle{document.document_id, document.next_object_serial}).has_value());
  // The serial exists here but the document id does not match; both the location and the child
  // lookup must come back empty.
  EXPECT_FALSE(index.location(ObjectHandle{document.document_id + 1, fh[1].serial}).has_value());
  EXPECT_TRUE(children(ObjectHandle{document.document_id + 1, fh[1].serial}).empty());
}

}  // namespace
}  // namespace norvex::sch::schdoc
