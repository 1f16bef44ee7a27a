#include "design/internal/compiled_graph/projection/projection_sources.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/source/native_loader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::compiled_graph::projection {
namespace {

namespace fs = std::filesystem;

// One sheet written to a fresh folder and loaded alone (OwnerIndex counts the sheet as 0).
source::LoadedDesign load_sheet(const fs::path& root, const std::vector<std::string>& records) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  std::ofstream(root / "Sheet.SchDoc", std::ios::binary)
      << sch::schdoc::testing::compound_file({{"FileHeader", sch::schdoc::testing::warehouse(all)}});
  auto design = source::load_native_schematics(root, "Sheet.SchDoc", {});
  EXPECT_TRUE(design.has_value()) << design.error().structured();
  return std::move(*design);
}

// A component drawn as part 2 (a pin of part 1 is not one of its pins, but still one of its
// records) with the records a drawing step tells apart, a component without
// UID, an ignored component and a sheet symbol with one entry lacking its UID.
TEST(ProjectionSources, ReadsComponentsPinsOwnedRecordsAndSheetSymbols) {
  const norvex::testing::ScopedTempDir dir;
  const source::LoadedDesign design = load_sheet(
      dir.path(), {
                      "|RECORD=1|OwnerIndex=0|UniqueID=CU1|CurrentPartId=2|PartCount=3|DisplayMode=1",  // 1
                      "|RECORD=2|OwnerIndex=1|OwnerPartId=2|UniqueID=PIN1|Designator=1|Name=A",        // 2
                      "|RECORD=2|OwnerIndex=1|OwnerPartId=2|Designator=2|Name=B",                      // 3
                      "|RECORD=41|OwnerIndex=3|Name=PinUniqueId|Text=PIN2",                            // 4
                      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Designator=3|Name=C",                      // 5 not drawn
                      "|RECORD=13|OwnerIndex=1|OwnerPartId=2|OwnerPartDisplayMode=1|UniqueID= LN1 ",   // 6
                      "|RECORD=4|OwnerIndex=1|UniqueID=LB1",                                           // 7
                      "|RECORD=4|OwnerIndex=1|Text=x|UniqueID=LB2",                                    // 8
                      "|RECORD=32|OwnerIndex=1|Text=n|IsHidden=T|UniqueID=SN1",                        // 9
                      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|UniqueID=DS1",                  // 10
                      "|RECORD=27|OwnerIndex=1|IsNotAccesible=T|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0",  // 11
                      "|RECORD=1|OwnerIndex=0",                                                        // 12
                      "|RECORD=1|OwnerIndex=0|UniqueID=CU3|IgnoreOnLoad=T",                            // 13
                      "|RECORD=15|OwnerIndex=0|UniqueID=SYM1",                                         // 14
                      "|RECORD=16|OwnerIndex=14|Name=CLK|UniqueID=E1",                                 // 15
                      "|RECORD=16|OwnerIndex=14|Name=DATA",                                            // 16
                  });
  const auto views = collect_projection_sources(design);
  ASSERT_TRUE(views.has_value()) << views.error().structured();
  ASSERT_EQ(views->size(), 1u);
  const ProjectionSourceView& view = views->front();

  ASSERT_EQ(view.components.size(), 1u);
  const SourceComponent& c = view.components[0];
  EXPECT_EQ(c.uid, "CU1");
  EXPECT_EQ(c.current_part_id, 2);
  EXPECT_EQ(c.display_mode, 1);
  ASSERT_EQ(c.pins.size(), 2u);
  EXPECT_EQ(std::tie(c.pins[0].designator, c.pins[0].name, c.pins[0].runtime_identity),
            std::make_tuple(std::string("1"), std::string("A"), std::string("PIN1")));
  EXPECT_EQ(c.pins[0].owner_part_id, 2);
  EXPECT_EQ(c.pins[0].unique_id, "PIN1");
  EXPECT_EQ(c.pins[1].runtime_identity, "PIN2");
  EXPECT_EQ(c.pins[1].unique_id, std::nullopt);

  // (class, element id, part or 0, display mode, shows content, not accessible), in document
  // order: an absent part and part 0 both mean every part.
  using Row = std::tuple<DrawingClass, std::string, std::int64_t, std::int64_t, bool, bool>;
  std::vector<Row> owned;
  for (const OwnedDrawingRecord& r : c.owned_records) {
    owned.emplace_back(r.drawing_class, r.element_id.str(), r.owner_part_id.value_or(0), r.owner_part_display_mode, r.shows_content,
                       r.not_accessible);
  }
  const std::vector<Row> expected{
      {DrawingClass::NeverBodyElement, "PIN1", 2, 0, true, false},
      {DrawingClass::NeverBodyElement, "", 2, 0, true, false},
      {DrawingClass::NeverBodyElement, "", 1, 0, true, false},
      {DrawingClass::Drawable, "LN1", 2, 1, true, false},
      {DrawingClass::Drawable, "LB1", 0, 0, false, false},
      {DrawingClass::Drawable, "LB2", 0, 0, true, false},
      {DrawingClass::Drawable, "SN1", 0, 0, false, false},
      {DrawingClass::NeverBodyElement, "DS1", 0, 0, true, false},
      {DrawingClass::Other, "", 0, 0, true, true},
  };
  EXPECT_EQ(owned, expected);

  ASSERT_EQ(view.sheet_symbols.size(), 1u);
  EXPECT_EQ(view.sheet_symbols[0].unique_id, "SYM1");
  EXPECT_EQ(view.sheet_symbols[0].entry_unique_ids, (std::vector<std::string>{"E1", ""}));
}

// Texts too long to be held in a short text's place are read whole: the component's UID, a pin's
// designator, name, UniqueID and prepared identity, an owned record's trimmed UniqueID. The
// other pin's identity falls back on its UniqueID.
TEST(ProjectionSources, ReadsLongTextsWhole) {
  const norvex::testing::ScopedTempDir dir;
  const source::LoadedDesign design = load_sheet(
      dir.path(), {
                      "|RECORD=1|OwnerIndex=0|UniqueID=COMPONENT-0001|CurrentPartId=1",
                      "|RECORD=2|OwnerIndex=1|UniqueID=PIN-RECORD-0001|Designator=DESIGNATOR-01|Name=NAME-OF-PIN-1",
                      "|RECORD=41|OwnerIndex=2|Name=PinUniqueId|Text=PREPARED-IDENTITY-0001",
                      "|RECORD=2|OwnerIndex=1|UniqueID=PIN-RECORD-0002|Designator=2|Name=B",
                      "|RECORD=13|OwnerIndex=1|UniqueID=  OWNED-LINE-0001  ",
                  });
  const auto views = collect_projection_sources(design);
  ASSERT_TRUE(views.has_value()) << views.error().structured();
  ASSERT_EQ(views->size(), 1u);
  ASSERT_EQ(views->front().components.size(), 1u);
  const SourceComponent& c = views->front().components[0];
  EXPECT_EQ(c.uid, "COMPONENT-0001");
  using Pin = std::tuple<std::string, std::string, std::optional<std::string>, std::string>;
  std::vector<Pin> pins;
  for (const SourcePin& p : c.pins) {
    pins.emplace_back(p.designator.str(), p.name.str(), p.unique_id, p.runtime_identity.str());
  }
  const std::vector<Pin> expected{{"DESIGNATOR-01", "NAME-OF-PIN-1", "PIN-RECORD-0001", "PREPARED-IDENTITY-0001"},
                                  {"2", "B", "PIN-RECORD-0002", "PIN-RECORD-0002"}};
  EXPECT_EQ(pins, expected);
  std::vector<std::string> owned;
  for (const OwnedDrawingRecord& r : c.owned_records) owned.push_back(r.element_id.str());
  EXPECT_EQ(owned, (std::vector<std::string>{"PIN-RECORD-0001", "PIN-RECORD-0002", "OWNED-LINE-0001"}));
}

// Every sheet of the real project is read: one view per sheet, every listed component with its
// pins and prepared identities, and no UID twice in one sheet.
TEST(ProjectionSources, ReadsEverySheetOfTheRealProject) {
  const auto root = source::canonicalize_project_root(norvex::testing::corpus_project_folder());
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  const auto design = source::load_native_project(*root, norvex::testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  const auto views = collect_projection_sources(*design);
  ASSERT_TRUE(views.has_value()) << views.error().structured();
  ASSERT_EQ(views->size(), design->compile_order.size());
  std::size_t components = 0, pins = 0;
  for (const ProjectionSourceView& view : *views) {
    std::set<std::string> uids;
    for (const SourceComponent& c : view.components) {
      EXPECT_TRUE(uids.insert(c.uid.str()).second) << c.uid;
      for (const SourcePin& p : c.pins) EXPECT_FALSE(p.runtime_identity.empty()) << c.uid << " " << p.designator;
      pins += c.pins.size();
    }
    components += view.components.size();
  }
  EXPECT_GT(components, 100u);
  EXPECT_GT(pins, components);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection
