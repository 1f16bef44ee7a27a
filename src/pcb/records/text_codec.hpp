#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record_pairs.hpp"
#include "pcb/pcb_error.hpp"

namespace norvex::pcb {

// Decoded property text: (key, value) texts in UTF-8, in field order, keys unique without
// regard to ASCII case.
using PropertyPairs = core::FieldList;

// One decoded pair with the field bytes it came from (without the "|" that led it), so that a
// writer can copy an unchanged field back as it was stored.
struct RawPropertyField {
  std::string key;
  std::string_view stored;
};

struct SplitProperties {
  PropertyPairs pairs;
  std::vector<RawPropertyField> raw;
};

inline constexpr std::string_view kUnicodeMarker = "|UNICODE=EXISTS";
inline constexpr std::string_view kCompanionPrefix = "UNICODE__";

// The fields of property text: cut at its first NUL, without the leading "|UNICODE=EXISTS"
// marker and one leading "|", split at every "|" (empty fields kept, a trailing one dropped).
inline constexpr core::PairWalk kPropertyFieldWalk{core::FieldCut::AtEveryBar, core::TextEnd::FirstNul, kUnicodeMarker,
                                                   core::WalkedFields::Every, core::PropertyTrim::Raw};
// Of two decoded pairs whose keys differ only in ASCII case, the first stands.
inline constexpr core::PairRules kPropertyPairRules{core::RepeatedKey::FirstWins, core::KeyMatch::AsciiCase};

// The text cut at its first NUL, without the leading "|UNICODE=EXISTS" marker and one leading
// "|", split at every "|" (a trailing empty field dropped).
std::vector<std::string_view> split_property_fields(std::string_view text);
// Decoded pairs: fields without "=" become UNHANDLED0, UNHANDLED1, ...; an empty key drops the
// field; a later key equal to an earlier one ignoring ASCII case is dropped.
SplitProperties split_property_pairs(std::string_view text);
// The key of the pair a "UNICODE__<KEY>" companion belongs to, compared after full upper-casing.
std::optional<std::string> find_companion_target(std::string_view key, const PropertyPairs& pairs);
// Puts the Unicode text of every readable companion into its target and removes the companions
// and, when the first UNICODE pair says EXISTS, the markers.
PropertyPairs apply_unicode_companions(const PropertyPairs& pairs);
PropertyPairs decode_property_text(std::string_view text);

// "KEY=VALUE", or the value alone for an UNHANDLED key.
std::string format_pair_text(std::string_view key, std::string_view value);
// The "|UNICODE__<KEY>=<code units>" pairs of every value the code page cannot hold.
std::string encode_unicode_companions(const PropertyPairs& pairs);
// Property text for the pairs (no NUL, no length). Given the stored text they were decoded
// from, unchanged pairs write back the stored bytes: the whole text when nothing changed.
std::string encode_property_text(const PropertyPairs& pairs, std::optional<std::string_view> source_text,
                                 bool keep_leading_separator);
// A whole property record: u32 length (text + NUL), text, NUL. A text too long for the u32
// length cannot be framed and is refused.
PcbResult<std::string> frame_property_record(const PropertyPairs& pairs, std::optional<std::string_view> source_text);
// The record frame of an already encoded text.
PcbResult<std::string> frame_property_text(std::string_view text);

// UTF-16 code units in decimal, joined by ",".
std::string encode_utf16_code_list(std::string_view text);
// Code-page bytes of 0x20 and below removed from both ends; an untouched text comes back as given.
std::string trim_code_page_text(std::string_view text);
bool fits_code_page(std::string_view text);
// A one-byte length and the code-page bytes; TooLong from 256 bytes on.
std::expected<std::string, PcbTextError> encode_pascal_string(std::string_view text);
// The same preceded by its u32 length.
std::expected<std::string, PcbTextError> encode_framed_pascal_string(std::string_view text);
std::string encode_utf16le(std::string_view text);
// UTF-16LE bytes as text, an odd byte at the end dropped.
std::string decode_utf16le_lossy(std::string_view bytes);
// The text with a NUL byte appended, as property text and headers are stored.
std::string with_nul(std::string text);

// Full Unicode upper-casing of a key (ASCII keys take the short road).
std::string upper_property_key(std::string_view key);

}  // namespace norvex::pcb
