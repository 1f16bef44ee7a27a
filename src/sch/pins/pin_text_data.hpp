#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/stream_errors.hpp"

namespace norvex::sch {

// The custom position of one pin text as PinTextData stores it.
struct PinTextPosition {
  std::uint8_t rotation = 0;         // quarter turns, 0 to 3
  std::int32_t margin_units = 0;     // 1/10000 mil
  std::uint8_t rotation_anchor = 0;  // 0 or 1
  bool operator==(const PinTextPosition&) const = default;
};

// The PinTextData settings of one text of a pin (its name or its designator).
struct PinTextSide {
  std::optional<PinTextPosition> position;
  std::optional<std::int16_t> font_id;
  std::optional<std::uint32_t> color;
  bool operator==(const PinTextSide&) const = default;
  bool empty() const { return !position && !font_id && !color; }
};

struct PinTextDataEntry {
  PinTextSide name;
  PinTextSide designator;
  bool operator==(const PinTextDataEntry&) const = default;
  bool empty() const { return name.empty() && designator.empty(); }
};

struct PinTextDataRow {
  std::uint64_t pin_index = 0;
  PinTextDataEntry entry;
  std::optional<std::string> stored_bytes;
};

SchError pin_text_data_error(std::string_view field, std::string_view reason);

SchResult<std::string> encode_pin_text_data(const PinTextDataEntry& entry);
SchResult<void> write_pin_text_side(std::string& out, const PinTextSide& side);
// Never fails and never reads past the end: missing bytes read as 0 (a missing flags byte
// as 0xFF), and the cursor moves by each field's full width.
PinTextSide read_pin_text_side(std::string_view bytes, std::size_t& cursor);
SchResult<AuxiliaryRow> next_pin_text_data_aux_row(const PinTextDataRow& row);

}  // namespace norvex::sch
