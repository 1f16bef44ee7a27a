#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/testing_expected.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "schematic/page/source_document_import/native_import.hpp"

namespace norvex::schematic::source_document_import {
namespace {

using source_document::SourceFamily;
using source_document::SourceItemRole;

// A sheet as our SchDoc writer stores it: read from hand-written records, written back by the
// writer and read again, so the import sees the writer's own fields.
sch::schdoc::SchDocument written_sheet() {
  using sch::schdoc::testing::warehouse;
  const std::string sheet = std::string(sch::schdoc::testing::kSheet) + "|ShowTemplateGraphics=T|SheetStyle=1";
  const std::vector<std::string> file_header{
      sheet,                                                                                   // 0
      "|RECORD=39|OwnerIndex=0|FileName=a4.SchDot",                                            // 1 template
      "|RECORD=6|OwnerIndex=1|LocationCount=2|X1=0|Y1=0|X2=100|Y2=0",                          // 2 its border
      "|RECORD=1|OwnerIndex=1|PartCount=2|DisplayModeCount=1|CurrentPartId=1|LibReference=LOGO",  // 3 saved
      "|RECORD=34|OwnerIndex=3|Name=Designator|Text=L1|IsHidden=T",                            // 4
      "|RECORD=41|OwnerIndex=3|Name=Comment|Text=Logo|IsHidden=T",                             // 5
      // A two-part component showing part 1 (PartCount stores the parts plus one).
      "|RECORD=1|OwnerIndex=0|PartCount=3|DisplayModeCount=1|CurrentPartId=1|LibReference=U",  // 6
      "|RECORD=34|OwnerIndex=6|Name=Designator|Text=U1A|OwnerPartId=-1",                       // 7
      "|RECORD=41|OwnerIndex=6|Name=Comment|Text=Dual|OwnerPartId=-1",                         // 8
      "|RECORD=2|OwnerIndex=6|OwnerPartId=1|Designator=1|UniqueID=PINA",                       // 9
      "|RECORD=2|OwnerIndex=6|OwnerPartId=2|Designator=2|UniqueID=PINB",                       // 10
      "|RECORD=14|OwnerIndex=6|OwnerPartId=1|IsSolid=T|Location.X=1|Location.Y=1|Corner.X=9|Corner.Y=9",  // 11
      "|RECORD=13|OwnerIndex=6|OwnerPartId=1|Location.X=1|Location.Y=1|Corner.X=9|Corner.Y=1",  // 12
      "|RECORD=211|OwnerIndex=0|Location.X=500|Location.Y=500|Corner.X=300|Corner.Y=300",      // 13 mask
      "|RECORD=15|OwnerIndex=0|UniqueID=SYMA|Location.X=100|Location.Y=500|XSize=40|YSize=30",  // 14 symbol
      "|RECORD=16|OwnerIndex=14|UniqueID=ENTA|Side=1|DistanceFromTop=1|Name=IN",               // 15
      "|RECORD=32|OwnerIndex=14|Text=Child|FontID=1|Location.X=100|Location.Y=510",            // 16
      "|RECORD=33|OwnerIndex=14|Text=child.SchDoc|FontID=1|Location.X=100|Location.Y=460",     // 17
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=0|Y1=0|X2=50|Y2=0|UniqueID=WIRE",            // 18
  };
  const std::vector<std::string> additional{
      "|RECORD=225|OwnerIndex=0|IndexInSheet=1|LocationCount=4|X1=0|Y1=0|X2=10|Y2=0|X3=10|Y3=10|X4=0|Y4=10",  // 19
      "|RECORD=225|OwnerIndex=0|IndexInSheet=-1|LocationCount=4|X1=0|Y1=0|X2=9|Y2=0|X3=9|Y3=9|X4=0|Y4=9",     // 20
  };
  const auto read = sch::schdoc::testing::read_schdoc(
      {{"FileHeader", warehouse(file_header)}, {"Additional", warehouse(additional)}});
  const std::string bytes = norvex::testing::value_or_fail(sch::schdoc::build_schdoc_bytes(read));
  return norvex::testing::value_or_fail(sch::schdoc::parse_schdoc_bytes(bytes));
}

TEST(NativeImportWrittenSheet, ImportsWithExactRolesFamiliesSchedulesIdentitiesAndMasks) {
  const auto doc = written_sheet();
  const auto result = import_native_document(doc, {});
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  const auto& m = *result;
  ASSERT_EQ(m.slot_count(), 21u);
  EXPECT_EQ(m.file_header_count, 19u);

  // The Additional blanket with IndexInSheet 1 moves to the second root place.
  EXPECT_EQ(m.native_root_order, (std::vector<std::uint64_t>{1, 19, 6, 13, 14, 18, 20}));

  EXPECT_EQ(m.role[4], SourceItemRole::ComponentDesignator);
  EXPECT_EQ(m.role[5], SourceItemRole::ComponentComment);
  EXPECT_EQ(m.role[16], SourceItemRole::SheetName);
  EXPECT_EQ(m.role[17], SourceItemRole::FileName);

  const std::vector<SourceFamily> families{
      SourceFamily::Sheet,       SourceFamily::Template,    SourceFamily::Polyline,   SourceFamily::Component,
      SourceFamily::Designator,  SourceFamily::ComponentParameter, SourceFamily::Component, SourceFamily::Designator,
      SourceFamily::ComponentParameter, SourceFamily::Pin,  SourceFamily::Pin,        SourceFamily::Shape,
      SourceFamily::Line,        SourceFamily::CompileMask, SourceFamily::SheetSymbol, SourceFamily::SheetEntry,
      SourceFamily::SheetSymbolField, SourceFamily::SheetSymbolField, SourceFamily::Wire, SourceFamily::Blanket,
      SourceFamily::Blanket};
  EXPECT_EQ(m.family, families);

  // Every template member of a shown template is a member; the rest are not.
  for (std::uint64_t s = 0; s < m.slot_count(); ++s) EXPECT_EQ(m.template_member[s], s >= 1 && s <= 5) << s;
  ASSERT_TRUE(m.templates[1].has_value());
  EXPECT_EQ(m.templates[1]->children, (std::vector<std::uint64_t>{2, 3}));

  // The saved template component keeps its hidden fields bound but draws none of them; the
  // placed two-part component draws part 1 only, designator and Comment last.
  ASSERT_TRUE(m.components[3].has_value());
  EXPECT_TRUE(m.components[3]->children.empty());
  EXPECT_EQ(m.components[3]->designator, std::optional<std::uint64_t>(4));
  ASSERT_TRUE(m.components[6].has_value());
  EXPECT_EQ(m.components[6]->children, (std::vector<std::uint64_t>{9, 11, 12, 7, 8}));
  EXPECT_EQ(m.components[6]->comment, std::optional<std::uint64_t>(8));
  EXPECT_FALSE(m.is_admitted(10));

  std::vector<std::uint8_t> admitted(m.slot_count(), 1);
  admitted[4] = admitted[5] = admitted[10] = 0;
  EXPECT_EQ(m.admitted, admitted);

  // Identities: persisted where a verified UniqueID stands, ordinals elsewhere, children keyed
  // under their owner's identity.
  ASSERT_NE(m.identity(9), nullptr);
  const auto& pin = std::get<paint_ir::PersistedUidLocator>(m.identity(9)->locator);
  EXPECT_EQ(pin.unique_id, "PINA");
  EXPECT_EQ(pin.owner_source_key, std::optional<std::string>(m.identity(6)->source_key));
  EXPECT_TRUE(std::holds_alternative<paint_ir::PersistedUidLocator>(m.identity(18)->locator));
  // Six earlier slots share the group without identity owner: 0, 1, 6, 13, 14 and 18.
  EXPECT_EQ(std::get<paint_ir::SourceOrdinalLocator>(m.identity(19)->locator).source_ordinal, 6);
  EXPECT_EQ(m.identity(10), nullptr);

  EXPECT_TRUE(m.has_compile_masks);
  EXPECT_EQ(m.mask_rects, (std::vector<source_document::IntRect>{{30000000, 30000000, 50000000, 50000000}}));
  EXPECT_EQ(m.sheet.width, 155000000);
}

}  // namespace
}  // namespace norvex::schematic::source_document_import
