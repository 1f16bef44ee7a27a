/*
 * Runs the walk over small pages built in memory, with painters that note their calls instead of
 * drawing. A test adds records through the fixture, which keeps slot, family and root order in
 * step, then walks the page and compares the noted calls, the groups begun in the sink or the
 * refusal text. Slot 0 is the sheet, so the first item added gets slot 1. Calls and sink commands
 * pile up over several walks in one test unless they are reset.
 */
#include "schematic/page/source_schdoc/document_items.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/source/source_view/source_view_test_support.hpp"
#include "sch/primitives/primitives_kinds.hpp"

namespace norvex::schematic {
namespace {

using Family = source_document::SourceFamily;
using V = sch::SchRecordVariant;
using testing::refusal_reason;
using testing::TestPage;

// Painters that only write down what they were asked to draw.
struct Recorder {
  // Entries have the form "name:slot" in call order, so one comparison checks the painters chosen,
  // their slots and their sequence.
  std::vector<std::string> calls;
  NativeItemPainters painters = default_item_painters();
  // Returned unchanged by the fake collector, so a test must add one plan per blanket itself, in
  // draw order, or leave it out to provoke a refusal.
  std::vector<BlanketPlan> plans;
  BlanketColors blanket_colors{1, 2, 3};

  void note(std::string what, Slot slot) { calls.push_back(what + ":" + std::to_string(slot)); }

  // Starts from the default table and replaces only the entries the tests look at. The lambdas
  // hold `this`, so a Recorder must stay where it was built: a copy would still write to the first
  // one. The three helpers differ only in the signature that the table entry asks for.
  Recorder() {
    const auto image_item = [this](std::string name) {
      return [this, name](const SourceDocument&, Slot slot, const SourceView&, FontRegistry&, ImageResourceRegistry*,
                          PaintSink&) -> SourceRenderResult<void> {
        note(name, slot);
        return {};
      };
    };
    const auto text_item = [this](std::string name) {
      return [this, name](const SourceDocument&, Slot slot, const SourceView&, FontRegistry&,
                          PaintSink&) -> SourceRenderResult<void> {
        note(name, slot);
        return {};
      };
    };
    const auto item = [this](std::string name) {
      return [this, name](const SourceDocument&, Slot slot, const SourceView&, PaintSink&) -> SourceRenderResult<void> {
        note(name, slot);
        return {};
      };
    };
    painters.component = image_item("component");
    painters.native_graphic = image_item("graphic");
    painters.power_port = text_item("power_port");
    painters.port = text_item("port");
    painters.note = text_item("note");
    painters.wire = item("wire");
    painters.bus = item("bus");
    painters.contact_junctions = item("junctions");
    painters.no_erc = [this](Slot slot, const SourceView&, PaintSink&, std::uint32_t color) -> SourceRenderResult<void> {
      note("no_erc#" + std::to_string(color), slot);
      return {};
    };
    painters.collect_blanket_plans = [this](std::span<const Slot>, const SourceDocument&,
                                            const SourceView&) -> SourceRenderResult<std::vector<BlanketPlan>> {
      return plans;
    };
    painters.blanket_colors = [this](const SourceDocument&, Slot, std::uint32_t) -> SourceRenderResult<BlanketColors> {
      return blanket_colors;
    };
    painters.blanket_back = [this](const SourceView&, PaintSink&, std::span<const NativeIntPoint>, std::uint32_t,
                                   std::uint8_t alpha) -> SourceRenderResult<void> {
      // The back painter is given no slot, so 0 stands in its entry whichever blanket is meant;
      // the alpha is the part worth checking.
      note("back#" + std::to_string(alpha), 0);
      return {};
    };
    painters.blanket = [this](Slot slot, const SourceView&, const BlanketPlan&, const BlanketColors&,
                              PaintSink&) -> SourceRenderResult<void> {
      note("blanket", slot);
      return {};
    };
  }
};

class DocumentItems : public ::testing::Test {
 protected:
  // The family is set by hand and not derived from the record, which lets a test pair any variant
  // with any family, as the Parameter records below do.
  Slot add(V kind, Family family) {
    const Slot slot = page->add(testing::default_record(kind));
    page->document.family[slot] = family;
    page->document.native_root_order.push_back(slot);
    return slot;
  }
  // Rebuilds first, since the tests change the document after the page was made and the view has
  // to match it. No image registry and no prepared context are passed.
  SourceRenderResult<void> walk() {
    page->rebuild();
    return paint_document_items(page->view, fonts, nullptr, sink, page->document, recorder.painters, nullptr);
  }
  std::vector<paint_ir::PaintGroupKind> groups() const {
    std::vector<paint_ir::PaintGroupKind> out;
    for (const auto& command : sink.commands()) {
      if (const auto* group = std::get_if<paint_ir::BeginGroup>(&command.kind)) out.push_back(group->role);
    }
    return out;
  }
  void SetUp() override {
    page->document.family[0] = Family::Sheet;
    page->document.native_root_order.push_back(0);
    // The walk begins its own group inside an open one, so a Root group has to be there first. It
    // stays open, which is why a balanced walk ends with one open group.
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  }

  std::unique_ptr<TestPage> page = TestPage::make({});
  sch::FontTable font_table;
  FontRegistry fonts = FontRegistry::with_native_frame(font_table);
  PaintSink sink = testing::test_sink();
  Recorder recorder;
};

TEST_F(DocumentItems, HandsEachItemToItsPainterInDrawOrder) {
  add(V::Wire, Family::Wire);
  add(V::Component, Family::Component);
  add(V::Parameter, Family::ParameterSetParameter);
  add(V::Line, Family::Line);
  add(V::Parameter, Family::SheetParameter);
  add(V::PowerPort, Family::PowerPort);
  add(V::Note, Family::Note);
  ASSERT_TRUE(walk());
  // Slots 3 and 5 are missing because both kinds of parameter pass without a painter. Only the
  // line is followed by junctions: the walk paints them for graphics, while the wire, component,
  // port and note painters are left to do so themselves.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"wire:1", "component:2", "graphic:4", "junctions:4",
                                                       "power_port:6", "note:7"}));
  // The items group, and one source group for the line; the painters open their own.
  EXPECT_EQ(groups(), (std::vector<paint_ir::PaintGroupKind>{paint_ir::PaintGroupKind::Root,
                                                             paint_ir::PaintGroupKind::DocumentItems,
                                                             paint_ir::PaintGroupKind::Source}));
  // Only the fixture's Root group remains, so the walk has ended each group that it began.
  EXPECT_EQ(sink.open_group_count(), 1U);
}

// A painter that refuses its item ends the walk with that refusal (the unfilled entries of a
// table refuse this way).
TEST_F(DocumentItems, AnItemWithoutPainterIsRefused) {
  recorder.painters.bus_entry = [](const SourceDocument&, Slot slot, const SourceView&,
                                   PaintSink&) -> SourceRenderResult<void> {
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, kUnimplementedSourceFamily}});
  };
  const Slot bus_entry = add(V::BusEntry, Family::BusEntry);
  const auto refused = walk();
  ASSERT_FALSE(refused);
  const auto& appearance = std::get<SourceRenderError::UnsupportedAppearance>(refused.error().kind);
  EXPECT_EQ(appearance.slot, bus_entry);
  EXPECT_EQ(appearance.reason, "unimplemented_source_family");
}

TEST_F(DocumentItems, StructuralRefusals) {
  add(V::Parameter, Family::ComponentParameter);
  EXPECT_EQ(refusal_reason(walk().error()), "placed child reached document root");
}

TEST_F(DocumentItems, SheetItemMustBeTheViewRoot) {
  // The variant and family are right, but slot 1 is not the view's root, so it is the second sheet
  // that gets refused and not the first.
  add(V::Sheet, Family::Sheet);
  EXPECT_EQ(refusal_reason(walk().error()), "item root differs from the current view");
}

TEST_F(DocumentItems, DocumentParameterMustBeOwnedByTheRoot) {
  const Slot parameter = add(V::Parameter, Family::SheetParameter);
  // Any owner other than the root slot 0 will do here.
  page->document.owners[parameter] = source_document::OptionalSlot::of(5);
  EXPECT_EQ(refusal_reason(walk().error()), "document parameter owner differs");
}

// Neither fake painter writes to the sink, so both items are empty. The arc's group is taken back
// through its checkpoint, while the line has none and keeps its group.
TEST_F(DocumentItems, EmptyArcLeavesNoGroupAndEmptyLineKeepsOne) {
  add(V::Arc, Family::Arc);
  add(V::Line, Family::Line);
  recorder.painters.contact_junctions = [](const SourceDocument&, Slot, const SourceView&,
                                           PaintSink&) -> SourceRenderResult<void> { return {}; };
  ASSERT_TRUE(walk());
  EXPECT_EQ(groups().size(), 3U);  // root, items, the line's
}

TEST_F(DocumentItems, NoErcColours) {
  const Slot marker = add(V::NoErc, Family::NoErc);
  // The default record has no colour, and the walk refuses it instead of choosing one.
  EXPECT_EQ(refusal_reason(walk().error()), "NoERC color unavailable");
  page->owned[marker]->get_if<V::NoErc>()->graphical.color.value = 0x0000FF;
  page->owned[0]->get_if<V::Sheet>()->area_color.value = 0xFFFFFF;
  page->document.mask.masked[marker] = 1;
  // The refused walk returned with its groups still open, so the second walk needs a fresh sink
  // with a new Root group.
  sink = testing::test_sink();
  ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  recorder.calls.clear();
  ASSERT_TRUE(walk());
  // The masked marker does not get its own 0x0000FF but the value dimmed against the white sheet,
  // in which all three channels are equal.
  EXPECT_EQ(recorder.calls.front(), "no_erc#" + std::to_string(0xBFBFBF) + ":1");
}

TEST_F(DocumentItems, BlanketBudgetAndBackPass) {
  const auto blanket_with = [&](std::size_t vertices, bool collapsed) {
    const Slot slot = add(V::Blanket, Family::Blanket);
    auto* record = page->owned[slot]->get_if<V::Blanket>();
    record->vertices.resize(vertices);
    record->collapsed.value = collapsed;
    BlanketPlan plan;
    plan.slot = slot;
    plan.translucent = true;
    plan.collapsed = collapsed;
    recorder.plans.push_back(plan);
    return slot;
  };
  // The limit is inclusive: a cost equal to what is left still passes. As the blanket is
  // translucent and not collapsed, its back is noted first, with alpha 125.
  blanket_with(500, false);  // 500 * 500 * 4: the whole budget
  ASSERT_TRUE(walk());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"back#125:0", "blanket:1", "junctions:1"}));
  // Indexes 0 and 1 are the Root and DocumentItems groups, so the back group comes next, with the
  // blanket's own fill nested in it.
  EXPECT_EQ(groups()[2], paint_ir::PaintGroupKind::TransparentBack);
  EXPECT_EQ(groups()[3], paint_ir::PaintGroupKind::DerivedSource);
  // The first blanket leaves 0 of the budget, so even the cost of 1 * 1 * 8 = 8 is too much. This
  // shows that the budget is shared by the page and not granted per blanket.
  blanket_with(1, true);
  EXPECT_EQ(refusal_reason(walk().error()), "blanket_render_edge_test_limit");
}

TEST_F(DocumentItems, BlanketInTheSheetColourHasNoBackFill) {
  const Slot slot = add(V::Blanket, Family::Blanket);
  page->owned[0]->get_if<V::Sheet>()->area_color.value = 0x123456;
  recorder.blanket_colors.area = 0xFF123456;  // equal in the low 24 bits
  BlanketPlan plan;
  plan.slot = slot;
  recorder.plans.push_back(plan);
  ASSERT_TRUE(walk());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"blanket:1", "junctions:1"}));
  for (const auto role : groups()) EXPECT_NE(role, paint_ir::PaintGroupKind::TransparentBack);
  // The blanket is still in the root order but has no plan now, so the cursor at 0 already stands
  // at the end of the list.
  recorder.plans.clear();
  EXPECT_EQ(refusal_reason(walk().error()), "prepared Blanket is absent");
}

TEST_F(DocumentItems, TextFrameOfAChildViewIsNotADocumentLiteral) {
  const Slot frame = add(V::TextFrame, Family::TextFrame);
  auto* record = page->owned[frame]->get_if<V::TextFrame>();
  record->graphical.color.value = 1;
  record->graphical.area_color.value = 2;
  record->text_color.value = 3;
  page->rebuild();
  SourceView child = page->view;
  // Slot 0 is still the sheet and still owns the frame; only the view's root has changed, and that
  // alone makes the membership test fail.
  child.root = frame;
  const auto refused = paint_document_text_frame(frame, child, sink, page->document, 1, 2, 3, fonts,
                                                 recorder.painters, nullptr);
  EXPECT_EQ(refusal_reason(refused.error()), "document literal source/import membership differs");
  // Now the view is the page's own and the owner is wrong, so the same refusal is reached through
  // the other half of the condition, this time by way of the walk.
  page->document.owners[frame] = source_document::OptionalSlot::of(2);
  EXPECT_EQ(refusal_reason(walk().error()), "document literal source/import membership differs");
}

}  // namespace
}  // namespace norvex::schematic
