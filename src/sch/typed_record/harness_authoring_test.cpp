/*
 * Checks the new records that author_harness_record builds and the identities they take. Each test
 * starts its identity state at 0, so the draws repeat on every run and next_unique_id can replay
 * them from a second state. One test fixes the whole text of the first write, one counts the
 * draws, and the last writes a new connector and parses it again to see what a reader gets.
 */
#include "sch/components/harness_authoring.hpp"

#include <gtest/gtest.h>

#include "sch/components/components_test_support.hpp"
#include "sch/typed_record/record_authoring.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/record/record_identity.hpp"

namespace norvex::sch {
namespace {

using testing::dump;

// The fields that the first write of a new record emits, with its UniqueID shown as U.
std::string first_write(SchRecordKind kind) {
  std::uint64_t state = 0;
  // The result has two layers, an error or a success whose optional may be empty, and both must be
  // ruled out before the double dereference. The empty text returned early then fails the caller's
  // comparison as well.
  auto record = author_harness_record(kind, state);
  EXPECT_TRUE(record.has_value() && record->has_value());
  if (!record || !*record) return {};
  auto fields = serialize_schematic_record(**record);
  EXPECT_TRUE(fields.has_value()) << (fields ? "" : fields.error().structured());
  if (!fields) return {};
  std::uint64_t first_draw = 0;
  const std::string id = next_unique_id(first_draw);
  std::string text = dump(*fields);
  // Searching again from the front still ends, because each replacement shortens the text.
  for (std::size_t at = text.find(id); at != std::string::npos; at = text.find(id)) text.replace(at, id.size(), "U");
  return text;
}

TEST(HarnessAuthoring, FirstWriteOfEachNewRecord) {
  struct Case {
    SchRecordKind kind;
    std::string_view written;
  };
  // The order of the fields is fixed as well as their values. RECORD 44 and 48 write
  // OwnerPartId=-1 while 46 and 47 leave it out, following the true or false given to
  // common_without_identity. The connector's text shows nothing of the harness type that it also
  // holds.
  const Case cases[] = {
      {SchRecordKind::ImplementationList, "RECORD=44|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1"},
      {SchRecordKind::Implementation, "RECORD=45|OwnerIndex=-1|IndexInSheet=-1|UniqueID=U"},
      {SchRecordKind::MapDefinerList, "RECORD=46|OwnerIndex=-1|IndexInSheet=-1"},
      {SchRecordKind::MapDefiner, "RECORD=47|OwnerIndex=-1|IndexInSheet=-1"},
      {SchRecordKind::ImplParams, "RECORD=48|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1"},
      {SchRecordKind::HarnessSplice,
       "RECORD=108|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|ShowName=T|Color=8388608|AreaColor=16777215|"
       "BorderColor=12632256|FontID=1|Text=SPL1|UniqueID=U|DesignatorLocked=F"},
      {SchRecordKind::HarnessLayoutLabel,
       "RECORD=109|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|Color=8388608|FontID=1|UniqueID=U|Alignment=1|"
       "AreaColor=58879|TextColor=16711680|Text=Harness Layout Label|SourceLibraryName=*|LibraryPath=*|"
       "LibReference=*"},
      {SchRecordKind::HarnessBundle,
       "RECORD=111|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|LineWidth=1|Color=8388608|UniqueID=U"},
      {SchRecordKind::HarnessConnector,
       "RECORD=215|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|XSize=80|YSize=50|LineWidth=1|Color=13213327|"
       "AreaColor=16511725|HarnessConnectorSide=1|UniqueID=U"},
      {SchRecordKind::HarnessEntry,
       "RECORD=216|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|Color=7354880|AreaColor=8454143|TextColor=7354880|"
       "TextFontID=1|TextStyle=Full|Name=0|UniqueID=U"},
      {SchRecordKind::HarnessType,
       "RECORD=217|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|Color=8388608|FontID=1|Text=*|UniqueID=U"},
      {SchRecordKind::SignalHarness,
       "RECORD=218|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|LineWidth=2|Color=15187117|UniqueID=U"},
  };
  for (const Case& c : cases) EXPECT_EQ(first_write(c.kind), c.written) << record_kind_name(c.kind);
}

TEST(HarnessAuthoring, DrawsIdentitiesOnlyForKindsThatCarryThem) {
  struct Case {
    SchRecordKind kind;
    int draws;
  };
  for (const Case& c : {Case{SchRecordKind::MapDefiner, 0}, Case{SchRecordKind::ImplParams, 0},
                        Case{SchRecordKind::Implementation, 1}, Case{SchRecordKind::HarnessEntry, 1},
                        Case{SchRecordKind::HarnessConnector, 2}}) {
    std::uint64_t state = 0;
    ASSERT_TRUE(author_harness_record(c.kind, state).has_value());
    // Draws are counted through the state: for HarnessConnector two replayed draws from 0 must
    // land on the same value.
    std::uint64_t expected = 0;
    for (int i = 0; i < c.draws; ++i) next_unique_id(expected);
    EXPECT_EQ(state, expected) << record_kind_name(c.kind);
  }
  std::uint64_t state = 0;
  // A declined kind is a success with an empty optional and must leave the state alone, since
  // author_schematic_record asks here first and then passes the same state on for kinds such as
  // Component.
  for (SchRecordKind kind : {SchRecordKind::Component, SchRecordKind::SheetSymbol}) {
    auto other = author_harness_record(kind, state);
    ASSERT_TRUE(other.has_value());
    EXPECT_FALSE(other->has_value());
  }
  EXPECT_EQ(state, 0u);
}

TEST(HarnessAuthoring, NewConnectorReadsBackItsDefaults) {
  std::uint64_t state = 0;
  auto record = author_harness_record(SchRecordKind::HarnessConnector, state);
  ASSERT_TRUE(record.has_value() && record->has_value());
  const HarnessConnector* connector = (*record)->get_if<SchRecordVariant::HarnessConnector>();
  ASSERT_NE(connector, nullptr);
  ASSERT_TRUE(connector->harness_type.has_value());
  EXPECT_EQ(dump(*write_text_item_record(*connector->harness_type, 217)).find("Text=*") != std::string::npos, true);

  auto reread = parse_harness_connector(*serialize_schematic_record(**record));
  ASSERT_TRUE(reread.has_value());
  EXPECT_EQ(reread->side.value, 1);
  EXPECT_EQ(reread->line_width.value, 1);
  // The first write of a connector holds no FontID, so this 1 is what the parser gives for a
  // missing field.
  EXPECT_EQ(reread->font_id.value, 1);
  EXPECT_EQ(reread->x_size.whole, 80);
  EXPECT_EQ(reread->y_size.whole, 50);
}

}  // namespace
}  // namespace norvex::sch
