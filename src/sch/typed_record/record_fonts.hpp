#pragma once

// Which font a record uses, and changing it: the font-bearing kinds keep a FontID (SheetEntry
// and HarnessEntry a TextFontID) into the font table of their document or library.

#include <cstdint>
#include <optional>

#include "sch/kind_fields/font_table.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

class SchRecord;
struct CarriedFont;

// The record's 1-based font number, or none for a kind that carries no font.
std::optional<std::int64_t> record_font_id(const SchRecord& record);

// Sets the font of a font-bearing record through its kind's own setter (a value outside the
// signed 16-bit range is refused and the record is left unchanged); any other kind is left
// as it is.
SchResult<void> set_record_font_id(SchRecord& record, std::int64_t font_id);

// The FontID of a carried font in the table, adding the font when no equal one is there. An
// empty name stands for Times New Roman; the size must fit 16 bits.
SchResult<std::int64_t> add_portable_font(FontTable& fonts, const CarriedFont& font);

// Enters the fonts a record carries (the first of each slot: the record's own font, a pin's
// name font, a pin's designator font) into the table and points the record at them. A record
// without carried fonts is left unchanged.
SchResult<void> bind_record_fonts(FontTable& fonts, SchRecord& record);

}  // namespace norvex::sch
