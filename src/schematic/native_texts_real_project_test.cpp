// The real board project's ten sheets: every pin (with the options the component painter gives
// it), net label, text frame, note and designator draws by its own painter into a fresh sink,
// inside the source groups of its owners, and the finished document passes the document checks.
// Nothing ordinary in these files may be refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/testing_corpus.hpp"
#include "sch/components/component_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_validation/paint_ir_test_support.hpp"
#include "schematic/source_document_import/native_import.hpp"
#include "schematic/source_font/font_registry.hpp"
#include "schematic/source_netlabel_native/net_label_painter.hpp"
#include "schematic/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/source_note_native/note_shapes.hpp"
#include "schematic/source_pin_native/pin_painter.hpp"
#include "schematic/source_placed_context/designator_text.hpp"
#include "schematic/source_placed_context/pin_text_context.hpp"
#include "schematic/source_textframe_native/text_frame.hpp"
#include "schematic/source_view/source_view.hpp"
#include "schematic/svg/svg_render.hpp"
#include "schematic/svg/svg_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

namespace fs = std::filesystem;
using V = sch::SchRecordVariant;

// Walks from the slot up through its owners and puts each one in front, so the result runs from
// the outermost owner to the slot itself, the order in which groups must be opened. Slot 0 is left
// out as an owner: if 7 belongs to 5 and 5 to 0, the chain is {5, 7}.
std::vector<Slot> text_owner_chain(const SourceDocument& model, Slot slot) {
  std::vector<Slot> chain = {slot};
  for (Slot at = slot; at < model.owners.size() && model.owners[at].present && model.owners[at].slot != 0;) {
    at = model.owners[at].slot;
    chain.insert(chain.begin(), at);
  }
  return chain;
}

// Finds the nearest component above the slot. The search begins at the owner, so a component is
// not its own answer, and it looks at slot 0 as well before giving up. Null means that no owner on
// the way is a component.
const sch::ComponentRecord* owning_component(const SourceDocument& model, Slot slot) {
  for (Slot at = slot; at < model.owners.size() && model.owners[at].present;) {
    at = model.owners[at].slot;
    if (const auto* c = model.record(at) == nullptr ? nullptr : model.record(at)->get_if<V::Component>()) return c;
    if (at == 0) break;
  }
  return nullptr;
}

// The pin as the component painter hands it over, its inner symbols flushed after its group.
SourceRenderResult<void> paint_pin_as_placed(Slot slot, const sch::Pin& pin, const sch::ComponentRecord& component,
                                             const SourceView& view, FontRegistry& fonts, PaintSink& sink) {
  PinPaintOptions options;
  options.component_orientation = component.orientation.value;
  // A component that shows its hidden pins also forces the name and designator of each pin to be
  // shown, whatever the pin's own flags say.
  options.show_hidden = component.show_hidden_pins.value;
  const std::uint32_t color = static_cast<std::uint32_t>(pin.extras().color.value);
  options.pin_color = color;
  const bool name_shown = options.show_hidden || pin.show_name.value;
  const bool designator_shown = options.show_hidden || pin.show_designator.value;
  // The context settles the text colours and margins from the pin colour and the two visibility
  // flags, so the flags have to be worked out first.
  auto context = pin_text_context(slot, pin, color, name_shown, designator_shown);
  if (!context) return platform::forward_error(context);
  auto name = pin_display_name(pin);
  if (!name) return platform::forward_error(name);
  // The text is taken from name->view(), so name stays in scope until the pin has been painted.
  options.name_text = name->view();
  options.designator_text = pin.designator.value.view();
  options.name_color = context->name_color;
  options.designator_color = context->designator_color;
  // Derived from the designator's resolved colour, which the context may have set apart from the
  // pin colour.
  options.superscript_color = blend_native_colors(context->designator_color, 0xFFFFFF);
  // Without a margin in the context the option keeps its default, which leaves the placement to
  // the pin painter.
  if (context->name_margin) options.custom_name_margin = PinCustomMargin{1, *context->name_margin};
  if (context->designator_margin) options.custom_designator_margin = PinCustomMargin{1, *context->designator_margin};
  std::optional<DeferredPinCommands> deferred;
  // An early return on failure leaves the pin's group open; the tests stop at such an error and do
  // not go on with the sink.
  if (auto drawn = paint_native_pin(slot, view, options, fonts, sink, deferred); !drawn) return drawn;
  // The pin's own group closes before its inner symbols are flushed into one of their own.
  if (auto closed = sink.end_group(); !closed) return closed;
  // The list keeps the absent source it was made with: its group is a boundary of its own.
  if (deferred) return flush_deferred_pin_commands(*deferred, sink);
  return {};
}

// Draws the note's body first and its text over it, both from the same rectangle. Any step that
// fails ends the note with that step's error.
SourceRenderResult<void> paint_note(Slot slot, const sch::NoteRecord& note, const SourceView& view, FontRegistry& fonts,
                                    PaintSink& sink) {
  auto rect = note_rectangle(note);
  if (!rect) return platform::forward_error(rect);
  // The corners go round the rectangle in order, so that joining neighbours gives its outline and
  // not a crossed shape.
  const std::array<NativeIntPoint, 4> body = {
      NativeIntPoint{rect->x0, rect->y0}, {rect->x1, rect->y0}, {rect->x1, rect->y1}, {rect->x0, rect->y1}};
  // A note without stored colours gets a white area and a black line.
  const std::uint32_t area = note.graphical.area_color.value.value_or(0xFFFFFF);
  const std::uint32_t line = note.graphical.color.value.value_or(0);
  const NoteColors colors{note_translucent_color_text(blend_native_color(area, 255, 0.2)), native_color_to_rgba_hex(line)};
  if (auto drawn = emit_note_polygon(slot, view, body, 0, colors, sink); !drawn) return drawn;
  // A collapsed note is finished once its body is drawn, so its font is never requested and cannot
  // cause an error.
  if (note.collapsed.value) return {};
  // Font id 0 is not looked up in the font table; identity 0 is passed on directly.
  auto font = fonts.realize_font(slot, note.font_id.value != 0 ? fonts.native_font_identity(note.font_id.value) : 0);
  if (!font) return platform::forward_error(font);
  // The text box is worked out from the body's corners and the note's margin, so text and body
  // move together.
  const InnerTextBox box = frame_text_box(rect->x0, rect->y0, rect->x1, rect->y1, note.text_margin_total);
  FrameTextSettings settings;
  settings.alignment = note.alignment.value;
  settings.word_wrap = note.word_wrap.value;
  settings.clip_to_rect = note.clip_to_rect.value;
  return paint_frame_text(note.text_utf16, settings, box, view, static_cast<std::uint32_t>(note.text_color.value),
                          FrameFontContext{&fonts, slot, *font}, sink);
}

// The item by its own painter, inside the groups its caller opened for its owners and itself; a
// pin closes its own group before its inner symbols are flushed.
SourceRenderResult<void> paint_text_item(Slot slot, const sch::SchRecord& record, const sch::ComponentRecord* component,
                                         const SourceView& view, FontRegistry& fonts, PaintSink& sink) {
  switch (record.variant()) {
    // The component is dereferenced without a test. Both callers first ask text_family, which
    // gives no family to a pin without an owning component.
    case V::Pin: return paint_pin_as_placed(slot, *record.get_if<V::Pin>(), *component, view, fonts, sink);
    case V::NetLabel:
      return paint_net_label(slot, view, record.get_if<V::NetLabel>()->graphical.color.value.value_or(0), fonts, sink);
    case V::TextFrame: {
      const auto& frame = *record.get_if<V::TextFrame>();
      const TextFrameColors colors{frame.graphical.color.value.value_or(0), frame.graphical.area_color.value.value_or(0),
                                   frame.text_color.value.value_or(0)};
      return paint_text_frame(slot, view, colors, nullptr, fonts, sink);
    }
    case V::Note: return paint_note(slot, *record.get_if<V::Note>(), view, fonts, sink);
    default: {
      // The default branch takes any other record for a designator, which holds because
      // text_family lets through just the five kinds handled here.
      const auto& designator = *record.get_if<V::Designator>();
      return paint_designator_text(slot, view, kDesignatorFormulaColor, designator.text.value.view(),
                                   designator.graphical.color.value.value_or(0), fonts, sink);
    }
  }
}

// The text families of this test, by name; none for the rest.
std::optional<std::string> text_family(const SourceDocument& model, Slot slot) {
  // The slot must have a record. The result serves both as the filter for what is painted and as
  // the key for the counts in the first test.
  switch (model.record(slot)->variant()) {
    case V::Pin: return owning_component(model, slot) != nullptr ? std::optional<std::string>("pin") : std::nullopt;
    case V::NetLabel: return "net_label";
    case V::TextFrame: return "text_frame";
    case V::Note: return "note";
    case V::Designator: return "designator";
    default: return std::nullopt;
  }
}

// Paints each text record into a sink of its own, so a refusal or a failed document check can be
// pinned to one file, family and slot. The first failed ASSERT ends the whole test, including the
// remaining sheets.
TEST(NativeTextsRealProject, EveryPinLabelFrameNoteAndDesignatorDrawsAndValidates) {
  const std::vector<fs::path> files = norvex::testing::corpus_schematic_sheets();
  // Without this check a missing or empty corpus would skip the loop.
  ASSERT_EQ(files.size(), 10u);
  std::map<std::string, std::size_t> drawn_records, commands;
  for (const fs::path& file : files) {
    auto document = sch::schdoc::open_schdoc(file);
    ASSERT_TRUE(document.has_value()) << file;
    auto model = source_document_import::import_native_document(*document, {});
    ASSERT_TRUE(model.has_value()) << file.filename() << ": " << to_source_render_error(model.error()).message();
    // The tables are kept in a local of their own because the view is built from them and is used
    // for the whole sheet.
    const SourceViewTables tables = source_view_tables(*model);
    const SourceView view = document_view(*model, &*document, tables, NativeShapeFrame::standard());
    FontRegistry fonts = FontRegistry::with_native_frame(document->fonts);
    // Slot 0 is skipped here, just as text_owner_chain leaves it out of the groups.
    for (Slot slot = 1; slot < model->slot_count(); ++slot) {
      const sch::SchRecord& record = *model->record(slot);
      const sch::ComponentRecord* component = owning_component(*model, slot);
      const auto family = text_family(*model, slot);
      if (!family) continue;
      const std::string& name = *family;
      PaintSink sink = *PaintSink::set_header(paint_ir::test_values::letter_header());
      ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
      const std::vector<Slot> chain = text_owner_chain(*model, slot);
      // Outermost owner first, so that each group nests in that of its owner and the record's own
      // group is the innermost.
      for (const Slot group : chain) {
        ASSERT_TRUE(begin_source_group(group, view.source_links, view_slot_count(view), sink)) << slot;
      }
      // Counted after the groups are opened, so that the difference covers just what the paint
      // call adds.
      const std::size_t before = sink.commands().size();
      const SourceRenderResult<void> painted = paint_text_item(slot, record, component, view, fonts, sink);
      ASSERT_TRUE(painted.has_value()) << file.filename() << " " << name << " " << slot << ": "
                                       << painter_testing::render_outcome(painted);
      commands[name] += sink.commands().size() - before;
      ++drawn_records[name];
      // The sink is moved away here, so its commands have to be counted before this point. The
      // owner groups have not been closed by this test when the helper takes over.
      const std::string valid = painter_testing::finish_and_validate(std::move(sink));
      ASSERT_EQ(valid, "") << file.filename() << " " << name << " " << slot;
    }
  }
  // Both maps are filled together, so each name found here also has a command count.
  for (const auto& [name, count] : drawn_records) {
    std::cout << "[ real texts ] " << name << ": " << count << " records, " << commands[name] << " commands\n";
  }
  // These minimums keep the test from passing when an import yields hardly any records. A family
  // that never occurred reads as 0 through operator[]. Text frames and notes are printed but have
  // no minimum.
  EXPECT_GT(drawn_records["pin"], 1000u);
  EXPECT_GT(drawn_records["net_label"], 100u);
  EXPECT_GT(drawn_records["designator"], 100u);
}

// Each sheet's texts, pins and designators on one page, written as SVG and looked at in a
// browser: sheet_texts_NN.svg and .png in the working folder.
TEST(NativeTextsRealProject, EachSheetsTextsDrawAsOnePage) {
  const std::vector<fs::path> files = norvex::testing::corpus_schematic_sheets();
  ASSERT_EQ(files.size(), 10u);
  std::vector<svg::testing::BrowserPage> pages;
  for (std::size_t n = 0; n < files.size(); ++n) {
    auto document = sch::schdoc::open_schdoc(files[n]);
    ASSERT_TRUE(document.has_value());
    auto model = source_document_import::import_native_document(*document, {});
    ASSERT_TRUE(model.has_value());
    const SourceViewTables tables = source_view_tables(*model);
    const SourceView view = document_view(*model, &*document, tables, NativeShapeFrame::standard());
    FontRegistry fonts = FontRegistry::with_native_frame(document->fonts);
    paint_ir::PaintIrDocument header;
    // The page is given in mils with the same factor as the standard frame, 1e-4 per source unit:
    // a sheet 11000000 wide becomes 1100 mil, so the painted points fall on the same scale.
    header.viewport_mil = paint_ir::NumberList{0, 0, model->sheet.width * 1e-4, model->sheet.height * 1e-4};
    // One sink serves the whole sheet, so groups have to balance after each record or the next one
    // would nest in the wrong place.
    PaintSink sink = *PaintSink::set_header(header);
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
    for (Slot slot = 1; slot < model->slot_count(); ++slot) {
      // The same filter as in the first test; paint_text_item relies on it for its default branch
      // and for pins.
      if (!text_family(*model, slot)) continue;
      const std::vector<Slot> chain = text_owner_chain(*model, slot);
      for (const Slot group : chain) ASSERT_TRUE(begin_source_group(group, view.source_links, view_slot_count(view), sink));
      const sch::SchRecord& record = *model->record(slot);
      const auto painted = paint_text_item(slot, record, owning_component(*model, slot), view, fonts, sink);
      ASSERT_TRUE(painted.has_value()) << painter_testing::render_outcome(painted);
      // paint_pin_as_placed has already closed the pin's own group, the last in the chain. A pin
      // directly under its component has a chain of 2, so 1 group is left to close; closing 2
      // would end the Root group too early.
      const std::size_t open = record.variant() == V::Pin ? chain.size() - 1 : chain.size();
      for (std::size_t i = 0; i < open; ++i) ASSERT_TRUE(sink.end_group());
    }
    // Closes the Root group, the last one open, before the document is finished.
    ASSERT_TRUE(sink.end_group());
    auto page = std::move(sink).finish_document({});
    ASSERT_TRUE(page.has_value()) << page.error().message();
    svg::SvgRenderOptions options;
    options.background = "#ffffff";
    options.width_px = 1600;
    auto svg_text = svg::render_paint_ir_svg(*page, options, 64u << 20);
    // EXPECT together with the continue below lets the other sheets still be drawn when one fails
    // to render. The streamed message is evaluated just on failure, so error() is not read on a
    // good result.
    EXPECT_TRUE(svg_text.has_value()) << files[n].filename() << ": " << svg_text.error().message();
    if (!svg_text) continue;
    EXPECT_EQ(svg::testing::svg_xml_problems(*svg_text), "") << files[n].filename();
    // The cast keeps the division in floating point. The page is 1600 pixels wide and its height
    // follows the sheet: a ratio of 0.75 gives 1200.
    const double aspect = model->sheet.height / static_cast<double>(model->sheet.width);
    // The number comes from the sheet's place in the list plus one, so a sheet that failed to
    // render leaves a gap and does not rename the later pages.
    pages.push_back({std::move(*svg_text), fmt::format("sheet_texts_{:02}", n + 1), 1600,
                     static_cast<int>(std::lround(1600 * aspect))});
  }
  // Every sheet's page as a browser shows it, all from one start of the browser.
  const auto looked = svg::testing::browser_check_pages(pages, fs::current_path());
  // Results are matched to pages by position, not to files, because a sheet that failed to render
  // has no page.
  for (std::size_t i = 0; i < looked.size(); ++i) EXPECT_EQ(looked[i].problem, "") << pages[i].name;
}

}  // namespace
}  // namespace norvex::schematic
