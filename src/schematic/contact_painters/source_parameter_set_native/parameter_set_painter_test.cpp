/*
 * Paints one parameter set into a fresh sink and checks which commands come out, in what order and
 * colour. Fixture builds a page holding the set, lets a test hang parameters on it, and reduces
 * the sink's content to short strings that can be compared as a list. Reading those strings has to
 * come before the sink is moved into finish_and_validate.
 */
#include "schematic/contact_painters/source_parameter_set_native/parameter_set_painter.hpp"

#include <gtest/gtest.h>

#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/contact_painters/source_junction_steps/page_contacts_test_support.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;
using painter_testing::drawn_commands;
using painter_testing::render_outcome;

TEST(ParameterSetPainter, ShadowColour) {
  EXPECT_EQ(parameter_set_shadow_color(0xFFFFFF), 0xD0D0D0u);
  EXPECT_EQ(parameter_set_shadow_color(0x000000), 0x000000u);
  // Truncating integer result: 128 * 64 / 100 = 81.92 gives 81, and 128 - 47 is 81 too, so the two
  // rules meet at the boundary without a jump.
  EXPECT_EQ(parameter_set_shadow_color(0x8080C8), 0x515199u);  // 200 -> 153, 128 -> 81
}

struct Fixture {
  testing::ContactPage page{testing::TestPage::make({})};
  sch::FontTable font_table;
  FontRegistry fonts = FontRegistry::with_native_frame(font_table);
  PaintSink sink = testing::test_sink();
  Slot set = 0;
  // White for both sheet and set makes the colours easy to tell apart: plain strokes read ffffff,
  // shadow strokes d0d0d0 (255 - 47 = 208). The root group stays open, so a finished paint must
  // leave exactly one group open.
  Fixture(std::uint8_t style) {
    page.page->owned[0]->get_if<V::Sheet>()->area_color.value = 0xFFFFFF;
    (void)sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt);
    sch::ParameterSetRecord record;
    record.style.value = style;
    record.name.value = "Rule";
    record.graphical.color.value = 0xFFFFFF;
    set = page.add(sch::SchRecord::make<V::ParameterSet>(std::move(record)));
  }
  // Adds a parameter owned by the set. The record is added first because its slot is the index
  // into the owners table; ownership is then written both there and in the set's child list.
  Slot parameter(std::string_view name, std::string_view text, bool hidden = true, bool image = false) {
    sch::ParameterRecord record;
    record.name.value = name;
    record.text.value = text;
    record.is_hidden.value = hidden;
    record.image_parameter = image;
    const Slot slot = page.page->add(sch::SchRecord::make<V::Parameter>(std::move(record)));
    page.page->document.owners[slot] = source_document::OptionalSlot::of(set);
    page.refresh();
    page.page->document.index.children[set].push_back(slot);
    return slot;
  }
  std::vector<std::string> commands() const {
    std::vector<std::string> out;
    for (const auto& command : drawn_commands(sink)) {
      if (const auto* l = std::get_if<paint_ir::DrawLines>(&command.kind)) {
        out.push_back(fmt::format("lines {} {}", l->points_mil.size(), l->stroke.color));
      } else if (std::holds_alternative<paint_ir::DrawText>(command.kind)) {
        out.push_back("text");
      } else {
        // Catch-all: a command that is neither lines nor text is reported as a circle.
        out.push_back("circle");
      }
    }
    return out;
  }
  // Returns an empty string when painting succeeds, otherwise the refusal's reason.
  std::string paint() {
    return render_outcome(paint_native_parameter_set(page.page->document, set, page.page->view, fonts, sink));
  }
};

TEST(ParameterSetPainter, DirectiveOrDifferentialPair) {
  // The shadow's three lines come first so that the mark in the set's own colour covers them.
  const std::vector<std::string> pair{"lines 6 #d0d0d0ff", "lines 6 #d0d0d0ff", "lines 2 #d0d0d0ff",
                                      "lines 6 #ffffffff", "lines 6 #ffffffff", "lines 2 #ffffffff"};
  struct Case {
    const char* name;
    std::uint8_t style;
    std::vector<std::pair<std::string, std::string>> parameters;
    bool image_first = false;
    std::vector<std::string> commands;
  };
  for (const Case& c : std::vector<Case>{
           {"small", 1, {}, false, {"lines 2 #ffffffff", "circle"}},
           {"large", 0, {}, false, {"lines 2 #ffffffff", "circle", "text", "text"}},
           {"pair in any case", 0, {{"differentialpair", "TRUE"}}, false, pair},
           {"an image parameter does not count", 0, {{"DifferentialPair", "True"}}, true,
            {"lines 2 #ffffffff", "circle", "text", "text"}},
           {"the first one decides", 1, {{"DifferentialPair", "False"}, {"DifferentialPair", "True"}}, false,
            {"lines 2 #ffffffff", "circle"}},
       }) {
    Fixture f(c.style);
    bool first = true;
    for (const auto& [name, text] : c.parameters) {
      // Only the first parameter can be an image parameter.
      f.parameter(name, text, true, first && c.image_first);
      first = false;
    }
    const std::string outcome = f.paint();
    // The refusal arises after the set's own figure is drawn, so the directive's commands are
    // already in the sink and are still compared; the group and validation checks are skipped.
    if (c.image_first) {
      EXPECT_EQ(outcome, "source owned parameter membership differs") << c.name;
      EXPECT_EQ(f.commands(), c.commands) << c.name;
      continue;
    }
    ASSERT_EQ(outcome, "") << c.name;
    EXPECT_EQ(f.commands(), c.commands) << c.name;
    EXPECT_EQ(f.sink.open_group_count(), 1u) << c.name;
    EXPECT_EQ(painter_testing::finish_and_validate(std::move(f.sink)), "") << c.name;
  }
}

TEST(ParameterSetPainter, OwnedParametersGetTheirGroups) {
  Fixture f(1);
  f.parameter("Hidden", "x", true);
  f.parameter("Shown", "value", false);
  ASSERT_EQ(f.paint(), "");
  EXPECT_EQ(f.commands(), (std::vector<std::string>{"lines 2 #ffffffff", "circle", "text"}));
  std::size_t groups = 0;
  for (const auto& command : f.sink.commands()) groups += std::holds_alternative<paint_ir::BeginGroup>(command.kind);
  // The hidden parameter opens a group too, yet draws no text: four groups against a single text
  // command.
  EXPECT_EQ(groups, 4u);  // root, the set, two parameters
}

}  // namespace
}  // namespace norvex::schematic
