#pragma once

// Which font a record uses, and changing it: the font-bearing kinds keep a FontID (SheetEntry
// and HarnessEntry a TextFontID) into the font table of their document or library.

#include <cstdint>
#include <optional>

#include "sch/sch_error.hpp"

namespace norvex::sch {

class SchRecord;

// The record's 1-based font number, or none for a kind that carries no font.
std::optional<std::int64_t> record_font_id(const SchRecord& record);

// Sets the font of a font-bearing record through its kind's own setter (a value outside the
// signed 16-bit range is refused and the record is left unchanged); any other kind is left
// as it is.
SchResult<void> set_record_font_id(SchRecord& record, std::int64_t font_id);

}  // namespace norvex::sch
