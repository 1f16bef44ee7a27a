// The real sheets drawn with placed designators: each component given its own stored designator
// draws the same page as without any, part letters included; a multi-part component given
// another designator shows it on each of its parts, with the part's letters.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/page_drawing_test_support.hpp"
#include "schematic/page/source_document_import/native_import.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;
using Designators = std::map<std::string, std::string, std::less<>>;

// Each component's UniqueID with the stored text of its designator.
Designators stored_designators(const sch::schdoc::SchDocument& source) {
  Designators out;
  const auto document = source_document_import::import_native_document(source, {});
  // This function returns a value, so a fatal assertion can't be used here; the failure is
  // recorded and an empty map goes back.
  EXPECT_TRUE(document.has_value());
  if (!document) return out;
  for (Slot slot = 0; slot < document->slot_count(); ++slot) {
    const sch::SchRecord* record = document->record(slot);
    // The owner list may be shorter than the slot count, so the slot is bounded before it is used
    // as an index.
    if (record == nullptr || record->variant() != V::Designator || slot >= document->index.owners.size() ||
        !document->index.owners[slot].present) {
      continue;
    }
    const sch::SchRecord* owner = document->record(document->index.owners[slot].slot);
    if (owner == nullptr || owner->variant() != V::Component || !owner->common().unique_id.has_value()) continue;
    // Both strings are copied because the imported document dies with this function. If two
    // components share a UniqueID, emplace keeps the first text.
    out.emplace(std::string(owner->common().unique_id.view()),
                std::string(record->get_if<V::Designator>()->text.value.view()));
  }
  return out;
}

// The callback holds a reference to the map and returns views into its strings, so the map must
// outlive the drawing and stay unchanged while a page is drawn. A handle not in the map yields no
// override.
testing::PageDrawing placing(const Designators& designators) {
  testing::PageDrawing drawing;
  drawing.component_render_overrides = [&designators](std::string_view handle) -> std::optional<std::string_view> {
    const auto found = designators.find(handle);
    if (found == designators.end()) return std::nullopt;
    return std::string_view(found->second);
  };
  return drawing;
}

// Matches by prefix and keeps command order, so "IC1" also finds texts such as "IC1C" or "IC10".
std::vector<std::string> texts_starting(const paint_ir::PaintIrDocument& page, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& command : page.commands) {
    if (const auto* text = std::get_if<paint_ir::DrawText>(&command.kind); text && text->text.starts_with(prefix)) {
      out.push_back(text->text);
    }
  }
  return out;
}

TEST(PlacedDesignatorsRealSheets, OwnDesignatorsDrawTheSamePagesAndOthersKeepPartLetters) {
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  // Fails at once when the corpus is not all there, as a loop over no sheets would compare
  // nothing.
  ASSERT_EQ(sheets.size(), 10u);
  std::size_t placed = 0;
  for (const auto& path : sheets) {
    SCOPED_TRACE(path.filename().string());
    const auto source = sch::schdoc::open_schdoc(path);
    ASSERT_TRUE(source.has_value());
    const Designators own = stored_designators(*source);
    placed += own.size();
    const auto plain = testing::draw_page(*source, {});
    ASSERT_TRUE(plain.page.has_value()) << plain.refusal;
    const auto same = testing::draw_page(*source, placing(own));
    ASSERT_TRUE(same.page.has_value()) << same.refusal;
    // Compares the whole page, so passing a component its own designator may not alter a single
    // command or resource.
    EXPECT_TRUE(*same.page == *plain.page);

    if (path.filename().string().starts_with("06")) {
      // IC1's parts C and D sit on this sheet.
      Designators renamed = own;
      std::size_t changed = 0;
      for (auto& [handle, text] : renamed) {
        if (text == "IC1") text = "U99", ++changed;
      }
      // Makes sure the rename hit something before the drawn texts are judged.
      ASSERT_GT(changed, 0u);
      const auto moved = testing::draw_page(*source, placing(renamed));
      ASSERT_TRUE(moved.page.has_value()) << moved.refusal;
      EXPECT_EQ(texts_starting(*moved.page, "U99"), (std::vector<std::string>{"U99C", "U99D"}));
      // The prefix may also match other designators, such as IC10, so the counts are compared
      // instead of expecting none: exactly two texts must have left the IC1 group.
      EXPECT_EQ(texts_starting(*plain.page, "IC1").size(), texts_starting(*moved.page, "IC1").size() + 2);
      // The new designator replaces texts in place; it neither adds nor removes commands.
      EXPECT_EQ(moved.page->commands.size(), plain.page->commands.size());
    }
  }
  // If few or no designators were collected, the comparisons above would pass with hardly any
  // override in play, so a minimum over all sheets is required.
  EXPECT_GT(placed, 100u);
}

}  // namespace
}  // namespace norvex::schematic
