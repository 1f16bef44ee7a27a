/*
 * Ties a record's kind to the field that holds its font number, and moves fonts that travel with a
 * record into a font table. bind_record_fonts picks one carried font per slot, has
 * add_portable_font turn each into a table ID, and hands the slot 0 ID to set_record_font_id. The
 * switches in record_font_id and set_record_font_id name the same sixteen kinds; a kind added to
 * one needs adding to the other, or it would read a font it cannot store, or the reverse.
 */
#include "sch/typed_record/record_fonts.hpp"

#include <array>

#include "sch/components/components_kinds.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

using V = SchRecordVariant;

// Each get_if result is dereferenced unchecked because the case label has already settled the
// kind. A pin gives none here, since its two fonts sit in its placements.
std::optional<std::int64_t> record_font_id(const SchRecord& record) {
  switch (record.variant()) {
    case V::Label: return record.get_if<V::Label>()->font_id.value;
    case V::Hyperlink: return record.get_if<V::Hyperlink>()->font_id.value;
    case V::PowerPort: return record.get_if<V::PowerPort>()->font_id.value;
    case V::CrossSheetConnector: return record.get_if<V::CrossSheetConnector>()->font_id.value;
    case V::Port: return record.get_if<V::Port>()->font_id.value;
    case V::NetLabel: return record.get_if<V::NetLabel>()->font_id.value;
    case V::TextFrame: return record.get_if<V::TextFrame>()->font_id;
    case V::SheetName: return record.get_if<V::SheetName>()->font_id.value;
    case V::FileName: return record.get_if<V::FileName>()->font_id.value;
    case V::HarnessType: return record.get_if<V::HarnessType>()->font_id.value;
    case V::Designator: return record.get_if<V::Designator>()->font_id.value;
    case V::Parameter: return record.get_if<V::Parameter>()->font_id.value;
    case V::Note: return record.get_if<V::Note>()->font_id.value;
    case V::HarnessConnector: return record.get_if<V::HarnessConnector>()->font_id.value;
    case V::SheetEntry: return record.get_if<V::SheetEntry>()->text_font_id.value;
    case V::HarnessEntry: return record.get_if<V::HarnessEntry>()->text_font_id.value;
    default: return std::nullopt;
  }
}

// Success does not mean that a font was stored: kinds in the default case succeed untouched, and
// record_font_id returning none is what tells them apart.
SchResult<void> set_record_font_id(SchRecord& record, std::int64_t font_id) {
  switch (record.variant()) {
    case V::Label: return set_font_id(*record.get_if<V::Label>(), font_id);
    case V::Hyperlink: return set_font_id(*record.get_if<V::Hyperlink>(), font_id);
    case V::PowerPort: return set_font_id(*record.get_if<V::PowerPort>(), font_id);
    case V::CrossSheetConnector: return set_font_id(*record.get_if<V::CrossSheetConnector>(), font_id);
    case V::Note: return set_font_id(*record.get_if<V::Note>(), font_id);
    case V::Designator: return set_font_id(*record.get_if<V::Designator>(), font_id);
    case V::Parameter: return set_font_id(*record.get_if<V::Parameter>(), font_id);
    case V::Port: return set_font_id(*record.get_if<V::Port>(), font_id);
    case V::NetLabel:
    case V::TextFrame: {
      // The check comes before either write because the cast below would wrap: 40000 would be
      // stored as -25536.
      if (!fits_i16(font_id)) return std::unexpected(geometry_error("FontID", "expected a signed 16-bit font ID"));
      if (auto* label = record.get_if<V::NetLabel>()) {
        label->font_id.value = static_cast<std::int16_t>(font_id);
      } else {
        record.get_if<V::TextFrame>()->font_id = static_cast<std::int16_t>(font_id);
      }
      return {};
    }
    case V::HarnessConnector: return set_harness_connector_font_id(*record.get_if<V::HarnessConnector>(), font_id);
    case V::SheetName: return set_text_item_font_id(*record.get_if<V::SheetName>(), font_id);
    case V::FileName: return set_text_item_font_id(*record.get_if<V::FileName>(), font_id);
    case V::HarnessType: return set_text_item_font_id(*record.get_if<V::HarnessType>(), font_id);
    case V::HarnessEntry: return set_harness_entry_text_font_id(*record.get_if<V::HarnessEntry>(), font_id);
    case V::SheetEntry: return set_sheet_entry_text_font_id(*record.get_if<V::SheetEntry>(), font_id);
    default: return {};
  }
}

SchResult<std::int64_t> add_portable_font(FontTable& fonts, const CarriedFont& font) {
  // Checked before the table is touched, so a refused size adds no entry.
  if (!fits_i16(font.size)) return std::unexpected(geometry_error("Size", "value exceeds managed Param provider width"));
  FontEntry entry;
  // An empty name leaves the one a new FontEntry starts with.
  if (!font.name.empty()) entry.font_name = font.name;
  entry.size = font.size;
  entry.underline = font.underline;
  entry.italic = font.italic;
  entry.bold = font.bold;
  entry.strike_out = font.strike_out;
  return add_font_id(fonts, entry);
}

SchResult<void> bind_record_fonts(FontTable& fonts, SchRecord& record) {
  // These point into the record's own list, so the record must not change until the loop over the
  // slots is done with them.
  std::array<const CarriedFont*, 3> first{};
  if (const auto& carried = record.common().carried_fonts) {
    for (const CarriedFont& font : *carried) {
      // With slots 1, 0, 1, 5 in the list, the first two fonts are taken, the second slot 1 is
      // passed over and 5 is out of range.
      if (font.slot < first.size() && first[font.slot] == nullptr) first[font.slot] = &font;
    }
  }
  // Slot 0 first, so that the record's own font gets the lowest new FontID.
  std::array<std::optional<std::int64_t>, 3> ids;
  for (std::size_t slot = 0; slot < first.size(); ++slot) {
    if (first[slot] == nullptr) continue;
    auto id = add_portable_font(fonts, *first[slot]);
    // The record is still unchanged at this point, but fonts entered for lower slots stay in the
    // table.
    if (!id) return platform::forward_error(id);
    ids[slot] = *id;
  }
  // Slots 1 and 2 reach the record only when it is a pin.
  if (Pin* pin = record.get_if<V::Pin>()) {
    if (ids[1]) pin->edit_extras().name_placement.font_id = ids[1];
    if (ids[2]) pin->edit_extras().designator_placement.font_id = ids[2];
  }
  // A slot 0 ID beyond 16 bits is refused here by the kind's setter, after the table has been
  // filled.
  if (ids[0]) return set_record_font_id(record, *ids[0]);
  return {};
}

}  // namespace norvex::sch
