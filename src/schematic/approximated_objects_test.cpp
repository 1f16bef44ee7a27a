// Sheets our own writer stores, each holding one object whose own appearance no rule reproduces
// exactly, drawn whole: the page is drawn, the object by the nearest rule that holds for it (its
// dashed placeholder where none does, with the words a reader needs), an object drawn by another
// rule is marked with a dashed outline of its own, and the page records the object, what a
// reader knows it by, and why. A refusal that is not the object's own still refuses the page,
// and a caller with nowhere to record an approximation gets the refusal as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/testing_expected.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "schematic/page_drawing_test_support.hpp"

namespace norvex::schematic {
namespace {

sch::schdoc::SchDocument written_sheet(const std::vector<std::string>& records) {
  using sch::schdoc::testing::warehouse;
  std::vector<std::string> file_header{std::string(sch::schdoc::testing::kSheet) +
                                       "|BorderOn=T|AreaColor=16777215|Color=0|SystemFont=1"};
  file_header.insert(file_header.end(), records.begin(), records.end());
  const auto read = sch::schdoc::testing::read_schdoc({{"FileHeader", warehouse(file_header)}});
  const std::string bytes = norvex::testing::value_or_fail(sch::schdoc::build_schdoc_bytes(read));
  return norvex::testing::value_or_fail(sch::schdoc::parse_schdoc_bytes(bytes));
}

// A component at slot 1 with its designator and comment, its pins given, then `more`.
std::vector<std::string> part_with(const std::vector<std::string>& pins, const std::vector<std::string>& more) {
  std::vector<std::string> records{
      "|RECORD=1|OwnerIndex=0|Location.X=100|Location.Y=100|CurrentPartId=1|DisplayModeCount=1|PartCount=1"
      "|LibReference=U|UniqueID=UPART|Color=128|AreaColor=11599871"};
  records.insert(records.end(), pins.begin(), pins.end());
  records.push_back("|RECORD=34|OwnerIndex=1|Name=Designator|Text=U1|Location.X=100|Location.Y=130|FontID=1");
  records.push_back("|RECORD=41|OwnerIndex=1|Name=Comment|Text=Part|IsHidden=T");
  records.insert(records.end(), more.begin(), more.end());
  return records;
}

// A pin of slot 1 at (100, y), ten units long to the right, its name and designator shown.
std::string pin(const std::string& id, const std::string& designator, int y = 100) {
  return "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Location.X=100|Location.Y=" + std::to_string(y) +
         "|PinLength=10|PinConglomerate=24|Name=N" + id + "|Designator=" + designator + "|UniqueID=P" + id;
}

// The models of slot 1 after one pin (slots 5 to 8): one current footprint whose map definer
// holds `definer`.
std::vector<std::string> mapped_models(const std::string& definer) {
  return {"|RECORD=44|OwnerIndex=1",
          "|RECORD=45|OwnerIndex=5|ModelName=FP1|ModelType=PCBLIB|DatafileCount=1|ModelDatafileEntity0=FP1"
          "|ModelDatafileKind0=PCBLib|IsCurrent=T",
          "|RECORD=46|OwnerIndex=6", "|RECORD=47|OwnerIndex=7" + definer};
}

const std::string kLinkedPicture =
    "|RECORD=30|OwnerIndex=0|Location.X=200|Location.Y=200|Corner.X=400|Corner.Y=300|EmbedImage=F"
    "|FileName=missing.png|KeepAspect=T|Color=255|UniqueID=IMAGE";

// The commands inside the `nth` group (from 0) whose source has this UniqueID, the group's own
// opening and closing left out; none when there are not that many.
std::vector<paint_ir::PaintCommand> group_of(const paint_ir::PaintIrDocument& page, const std::string& unique_id,
                                             int nth = 0) {
  std::vector<paint_ir::PaintCommand> out;
  int depth = 0;
  for (const auto& command : page.commands) {
    const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind);
    if (depth == 0) {
      if (group != nullptr && group->source && group->source->unique_id == unique_id && nth-- == 0) depth = 1;
      continue;
    }
    if (group != nullptr) ++depth;
    if (std::holds_alternative<paint_ir::EndGroup>(command.kind) && --depth == 0) break;
    out.push_back(command);
  }
  return out;
}

// The width and height in mil of what the dashed lines of a group span.
std::pair<double, double> dashed_extent(const std::vector<paint_ir::PaintCommand>& commands) {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const auto& command : commands) {
    const auto* line = std::get_if<paint_ir::DrawLines>(&command.kind);
    if (line == nullptr || line->stroke.dash_style != paint_ir::DashStyle::Dash) continue;
    for (const auto& point : line->points_mil) {
      x0 = std::min(x0, point[0]), x1 = std::max(x1, point[0]);
      y0 = std::min(y0, point[1]), y1 = std::max(y1, point[1]);
    }
  }
  return {x1 - x0, y1 - y0};
}

int dashed_lines(const std::vector<paint_ir::PaintCommand>& commands) {
  int n = 0;
  for (const auto& command : commands) {
    const auto* lines = std::get_if<paint_ir::DrawLines>(&command.kind);
    if (lines != nullptr && lines->stroke.dash_style == paint_ir::DashStyle::Dash) ++n;
  }
  return n;
}

// The object's mark: a later group of its own source holding only the four dashed sides of
// its outline.
void expect_marked(const paint_ir::PaintIrDocument& page, const std::string& unique_id) {
  const auto mark = group_of(page, unique_id, 1);
  EXPECT_EQ(mark.size(), 4u) << unique_id;
  EXPECT_EQ(dashed_lines(mark), 4) << unique_id;
}

bool has_text(const std::vector<paint_ir::PaintCommand>& commands, const std::string& text) {
  for (const auto& command : commands) {
    const auto* drawn = std::get_if<paint_ir::DrawText>(&command.kind);
    if (drawn != nullptr && drawn->text == text) return true;
  }
  return false;
}

// Junction dots (filled rounded rectangles) centred on a point in mil.
int dots_at(const paint_ir::PaintIrDocument& page, double x, double y) {
  int n = 0;
  for (const auto& command : page.commands) {
    const auto* dot = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind);
    if (dot == nullptr || !std::holds_alternative<paint_ir::FillPaint>(dot->paint)) continue;
    const auto& r = dot->rect_mil;
    if (std::abs((r[0] + r[2]) / 2 - x) < 0.01 && std::abs((r[1] + r[3]) / 2 - y) < 0.01) ++n;
  }
  return n;
}

// A picture painter that meets the page's picture budget for every picture.
NativeItemPainters over_budget_pictures() {
  NativeItemPainters painters = default_item_painters();
  painters.native_image = [](Slot, const SourceView&, FontRegistry&, ImageResourceRegistry*, std::uint32_t, bool,
                             PaintSink&) -> SourceRenderResult<std::optional<std::string_view>> {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"Paint IR image resource budget exceeded"}});
  };
  return painters;
}

NativeItemPainters pictures_failing_with(SourceRenderError error) {
  NativeItemPainters painters = default_item_painters();
  painters.native_image = [error](Slot, const SourceView&, FontRegistry&, ImageResourceRegistry*, std::uint32_t, bool,
                                  PaintSink&) -> SourceRenderResult<std::optional<std::string_view>> {
    return std::unexpected(error);
  };
  return painters;
}

struct Case {
  const char* name;  // of the screenshot, approximated_NAME.png
  const char* what;
  std::vector<std::string> records;
  std::vector<ApproximatedObject> approximated;  // sources left out
  // What the drawing shows for the object.
  std::function<void(const paint_ir::PaintIrDocument&)> shows;
  std::optional<NativeItemPainters> painters;
};

TEST(ApproximatedObjects, AnObjectNoRuleQualifiesIsDrawnByTheNearestRuleAndRecorded) {
  const std::vector<Case> cases{
      {"three_pins", "three pin ends at one point: the junction the counts give is drawn there",
       part_with({pin("A", "1"), pin("B", "2"), pin("C", "3")}, {}),
       {{1, "unqualified_part_contact_topology", {}, "part U1"}},
       [](const paint_ir::PaintIrDocument& page) {
         EXPECT_GE(dots_at(page, 1100, 1000), 1);
         EXPECT_TRUE(has_text(group_of(page, "PA"), "NA"));
         expect_marked(page, "UPART");
       }},
      {"port_on_pin", "a port's end on a pin's end",
       part_with({pin("A", "1")}, {"|RECORD=18|OwnerIndex=0|Location.X=110|Location.Y=100|Width=50|Height=10|Style=0"
                                   "|Name=P1|FontID=1|UniqueID=PORT"}),
       {{1, "unqualified_part_contact_topology", {}, "part U1"}},
       [](const paint_ir::PaintIrDocument& page) {
         EXPECT_TRUE(has_text(group_of(page, "PORT"), "P1"));
         expect_marked(page, "UPART");
       }},
      {"mapped_pin", "a pin whose footprint maps it to another pad: its own designator",
       part_with({pin("A", "1")}, mapped_models("|DesIntf=1|DesImpCount=1|DesImp0=2")),
       {{2, "unqualified_native_pin_pad_mapping_getter", {}, "pin 1 of U1"}},
       [](const paint_ir::PaintIrDocument& page) {
         const auto drawn = group_of(page, "PA");
         EXPECT_TRUE(has_text(drawn, "1"));
         EXPECT_TRUE(has_text(drawn, "NA"));
         EXPECT_EQ(dashed_lines(drawn), 0);
         expect_marked(page, "PA");
       }},
      {"linked_picture", "a linked picture: its placeholder, naming the file", {kLinkedPicture},
       {{1, "unqualified_linked_image_loader", {}, "picture missing.png"}},
       [](const paint_ir::PaintIrDocument& page) {
         const auto drawn = group_of(page, "IMAGE");
         EXPECT_EQ(dashed_lines(drawn), 4);
         EXPECT_TRUE(has_text(drawn, "missing.png"));
         EXPECT_TRUE(group_of(page, "IMAGE", 1).empty());  // a placeholder is not marked again
         for (const auto& command : drawn) {
           if (std::holds_alternative<paint_ir::DrawText>(command.kind)) continue;
           const auto* line = std::get_if<paint_ir::DrawLines>(&command.kind);
           ASSERT_NE(line, nullptr);
           EXPECT_EQ(line->stroke.color, "#ff0000ff");  // the picture's own colour
           for (const auto& point : line->points_mil) {
             ASSERT_EQ(point.size(), 2u);
             // The picture's own corners, through the frame's single-precision steps.
             const auto near = [](double v, double a, double b) { return std::abs(v - a) < 0.01 || std::abs(v - b) < 0.01; };
             EXPECT_TRUE(near(point[0], 2000, 4000)) << point[0];
             EXPECT_TRUE(near(point[1], 2000, 3000)) << point[1];
           }
         }
       }},
      {"bus_range_label", "a net label naming a bus range on a sheet without buses: drawn as stored, joined to nothing",
       {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=100|Y1=100|X2=300|Y2=100|Color=8388608|UniqueID=WIRE",
        "|RECORD=25|OwnerIndex=0|Text=D[0..3]|Location.X=200|Location.Y=100|Color=128|FontID=1|UniqueID=LABEL"},
       {{2, "unqualified_netlabel_bus_signal_context", {}, "net label D[0..3]"}},
       [](const paint_ir::PaintIrDocument& page) {
         const auto drawn = group_of(page, "LABEL");
         EXPECT_TRUE(has_text(drawn, "D[0..3]"));
         EXPECT_EQ(dashed_lines(drawn), 0);
         EXPECT_FALSE(group_of(page, "WIRE").empty());
         expect_marked(page, "LABEL");
       }},
      {"harness_port", "a port of a harness type: its placeholder, from its stored ends and height",
       {"|RECORD=18|OwnerIndex=0|Location.X=100|Location.Y=200|Width=50|Height=10|Style=0|Name=LINK"
        "|HarnessType=Cable|Color=128|FontID=1|UniqueID=PORT"},
       {{1, "unqualified_native_port_custom_autosize_harness_context", {}, "port LINK"}},
       [](const paint_ir::PaintIrDocument& page) {
         const auto drawn = group_of(page, "PORT");
         EXPECT_EQ(dashed_lines(drawn), 4);
         // From its location to its far end, as high as the port.
         const auto [width, height] = dashed_extent(drawn);
         EXPECT_NEAR(width, 500, 0.01);
         EXPECT_NEAR(height, 100, 0.01);
       }},
      {"sheet_entry_without_id", "a sheet entry stored without its UniqueID: its symbol's frame as placeholder, "
       "with its name, file name and entries",
       {"|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=100|YSize=80|Color=128|UniqueID=SYMBOL",
        "|RECORD=32|OwnerIndex=1|Text=CHILD|Location.X=100|Location.Y=510|FontID=1|UniqueID=NAME",
        "|RECORD=33|OwnerIndex=1|Text=Child.SchDoc|Location.X=100|Location.Y=410|FontID=1|UniqueID=FILE",
        "|RECORD=16|OwnerIndex=1|Name=IO|Side=0|DistanceFromTop=2",
        "|RECORD=16|OwnerIndex=1|Name=BACK|Side=1|DistanceFromTop=4|UniqueID=ENTRY",
        "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=300|Y1=300|X2=500|Y2=300|Color=8388608|UniqueID=WIRE"},
       {{1, "unqualified_native_sheet_factory_uid_context", {}, "sheet symbol CHILD (Child.SchDoc)"}},
       [](const paint_ir::PaintIrDocument& page) {
         const auto drawn = group_of(page, "SYMBOL");
         const auto [width, height] = dashed_extent(drawn);
         EXPECT_NEAR(width, 1000, 0.01);
         EXPECT_NEAR(height, 800, 0.01);
         // The frame's four sides and each entry's shape; the words inside the symbol's own group.
         EXPECT_GE(dashed_lines(drawn), 4);
         for (const char* word : {"CHILD", "Child.SchDoc", "IO", "BACK"}) EXPECT_TRUE(has_text(drawn, word)) << word;
         for (const char* record : {"NAME", "FILE", "ENTRY"}) EXPECT_TRUE(group_of(page, record).empty()) << record;
         // Each entry on its side of the frame, at its distance from the top.
         const auto text_at = [&](const std::string& word) {
           for (const auto& command : drawn) {
             const auto* text = std::get_if<paint_ir::DrawText>(&command.kind);
             if (text != nullptr && text->text == word) return std::pair{text->anchor_mil[0], text->anchor_mil[1]};
           }
           return std::pair{0.0, 0.0};
         };
         EXPECT_GT(text_at("IO").first, 1000);
         EXPECT_LT(text_at("IO").first, 1500);
         EXPECT_LT(text_at("BACK").first, 2000);
         EXPECT_GT(text_at("BACK").first, text_at("IO").first);
         EXPECT_FALSE(group_of(page, "WIRE").empty());
       }},
      {"picture_over_budget", "a picture over the page's budget: its placeholder", {kLinkedPicture},
       {{1, "Paint IR image resource budget exceeded", {}, "picture missing.png"}},
       [](const paint_ir::PaintIrDocument& page) { EXPECT_EQ(dashed_lines(group_of(page, "IMAGE")), 4); },
       over_budget_pictures()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sheet = written_sheet(c.records);
    PageApproximations approximations;
    testing::PageDrawing drawing;
    drawing.approximations = &approximations;
    if (c.painters) drawing.painters = &*c.painters;
    EXPECT_EQ(testing::draw_page_and_look(sheet, drawing, std::string("approximated_") + c.name), "");
    const auto drawn = testing::draw_page(sheet, drawing);
    ASSERT_TRUE(drawn.page) << drawn.refusal;
    std::vector<ApproximatedObject> recorded(approximations.objects().begin(), approximations.objects().end());
    for (ApproximatedObject& object : recorded) {
      ASSERT_TRUE(object.source.has_value());
      object.source.reset();
    }
    EXPECT_EQ(recorded, c.approximated);
    c.shows(*drawn.page);

    // Without a record the page is refused as before.
    const auto refused = testing::draw_page(sheet, testing::PageDrawing{.painters = drawing.painters});
    EXPECT_FALSE(refused.page.has_value());
    EXPECT_NE(refused.refusal.find(c.approximated.front().reason), std::string::npos) << refused.refusal;
  }
}

// The records name their objects: each approximated object carries the source link its drawing
// names it by.
TEST(ApproximatedObjects, EachRecordNamesTheObjectsSource) {
  const auto sheet = written_sheet(part_with({pin("A", "1")}, mapped_models("|DesIntf=1|DesImpCount=1|DesImp0=2")));
  PageApproximations approximations;
  testing::PageDrawing drawing;
  drawing.approximations = &approximations;
  ASSERT_TRUE(testing::draw_page(sheet, drawing).page);
  ASSERT_EQ(approximations.objects().size(), 1u);
  const auto& source = approximations.objects().front().source;
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(source->unique_id, "PA");
  EXPECT_EQ(source->record_kind, paint_ir::PaintRecordKind::Pin);
}

// A map definer that names no pin and no pad changes no designator: the pins are drawn as stored,
// exactly, as the suite prints a component whose only definer is empty.
TEST(ApproximatedObjects, AnEmptyMapDefinerLeavesThePinsExact) {
  const auto sheet = written_sheet(part_with({pin("A", "7")}, mapped_models("")));
  PageApproximations approximations;
  testing::PageDrawing drawing;
  drawing.approximations = &approximations;
  const auto drawn = testing::draw_page(sheet, drawing);
  ASSERT_TRUE(drawn.page) << drawn.refusal;
  EXPECT_TRUE(approximations.empty());
  EXPECT_TRUE(has_text(group_of(*drawn.page, "PA"), "7"));
  const auto strict = testing::draw_page(sheet, testing::PageDrawing{});
  ASSERT_TRUE(strict.page) << strict.refusal;
  EXPECT_EQ(*strict.page, *drawn.page);
}

// What is not the object's own refusal still ends the page: a page-level budget met while drawing
// a picture, and a refusal that names another record.
TEST(ApproximatedObjects, ARefusalNotOfTheObjectAloneStillRefusesThePage) {
  const auto sheet = written_sheet({kLinkedPicture});
  const std::vector<std::pair<SourceRenderError, std::string>> cases{
      {SourceRenderError{SourceRenderError::Limit{"command_limit"}}, "command_limit"},
      {SourceRenderError{SourceRenderError::UnsupportedAppearance{0, "unqualified_elsewhere"}}, "unqualified_elsewhere"},
      {SourceRenderError{SourceRenderError::InvalidSource{"image source family differs"}}, "image source family differs"},
  };
  for (const auto& [error, text] : cases) {
    SCOPED_TRACE(text);
    const NativeItemPainters painters = pictures_failing_with(error);
    PageApproximations approximations;
    testing::PageDrawing drawing;
    drawing.approximations = &approximations;
    drawing.painters = &painters;
    const auto drawn = testing::draw_page(sheet, drawing);
    EXPECT_FALSE(drawn.page.has_value());
    EXPECT_NE(drawn.refusal.find(text), std::string::npos) << drawn.refusal;
    EXPECT_TRUE(approximations.empty());
  }
}

}  // namespace
}  // namespace norvex::schematic
