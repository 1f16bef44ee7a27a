#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"
#include "pcb/primitives/source_field.hpp"
#include "pcb/streams/side_sections.hpp"

namespace norvex::pcb::primitives {

// A Text (object id 5) decoded from its record, which it keeps for writing back. Its string is
// in the board's WideStrings6 section (by index) or in the record's second subrecord.
struct TextPrimitive {
  std::optional<std::uint32_t> barcode_layer_v7;  // written at 226 when set
  std::optional<std::uint32_t> widestring_index;  // written at 115 when set
  PrimitiveHeader header;
  PrimitiveSource source;
  std::optional<std::string_view> second_payload;
  std::int32_t x = 0;
  std::int32_t y = 0;
  double rotation = 0;
  std::int32_t carried_i32_at_21 = 0;
  std::int32_t carried_i32_at_36 = 0;
  std::uint16_t carried_u16_at_25 = 0;
  bool flag_at_35 = false;
  bool flag_at_40 = false;
  bool flag_at_41 = false;
};

enum class TextSource : std::uint8_t { WideString, CodePage, Missing };

struct ResolvedText {
  std::optional<std::string> text;
  TextPrimitive primitive;
  TextSource source = TextSource::Missing;
};

// The main payload lengths from which the wide-string index and the barcode layer count.
inline constexpr std::size_t kTextWideStringIndexEnd = 119;
inline constexpr std::size_t kTextBarcodeLayerEnd = 230;

PcbResult<TextPrimitive> decode_text_primitive(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                               std::uint64_t record_index);
PcbStatus text_legacy_layer(TextPrimitive& text, PcbLayer layer);
// The Text's string: its WideStrings6 entry when it has one, else its code-page second payload.
ResolvedText resolve_text_string(const WideStringsTable* wide_strings, const TextPrimitive& text);
// Succeeds when the main payload holds `needed` bytes; otherwise "Text payload lacks complete
// {} storage".
PcbStatus require_text_payload_field(std::size_t payload_length, std::uint64_t record_offset, std::size_t needed,
                                     std::string_view field);
// The source record with the Text's fields written into it; a record without a second
// subrecord gains an empty one (five bytes).
PcbResult<std::string> serialize_source_backed_text(const TextPrimitive& text);
PcbErrorContext text_serialize_context(const TextPrimitive& text);

// The font name written into authored Texts: 32 UTF-16 code units, zero-filled.
std::array<char16_t, 32> default_text_font_name();

}  // namespace norvex::pcb::primitives
