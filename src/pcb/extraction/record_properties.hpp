#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record_pairs.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::pcb::extraction {

// A record's |KEY=VALUE| text is read with keys trimmed of ASCII white space and fields without a
// key passed over. As an editable list it ends before a NUL that closes it, and a repeated key
// (bytes compared exactly) keeps its first position and takes the last value; a lookup ends the
// text at its first NUL and takes the first key equal ignoring ASCII case.
inline constexpr core::PairWalk kRecordPropertyListWalk{core::FieldCut::AtEveryBar, core::TextEnd::OneTrailingNul, {},
                                                        core::WalkedFields::Keyed, core::PropertyTrim::TrimKey};
inline constexpr core::PairRules kRecordPropertyListRules{core::RepeatedKey::LastValueAtFirstPlace,
                                                          core::KeyMatch::Exact};
inline constexpr core::PairWalk kRecordPropertyWalk{core::FieldCut::AtEveryBar, core::TextEnd::FirstNul, {},
                                                    core::WalkedFields::Keyed, core::PropertyTrim::TrimKey};

// A non-negative whole number read leniently (surrounding blanks and NULs allowed) and
// truncated toward zero: "2.9" gives 2, "-0.5" gives 0, "-1" nothing.
std::optional<std::uint64_t> parse_primitive_index(std::string_view value);

// The pairs of a record's text (one final NUL is not text); a repeated key keeps its first
// position and takes the last value.
PropertyPairs record_property_list(std::string_view text);

// Replaces the value of the last pair with this key, or appends the pair.
void set_record_property(PropertyPairs& list, std::string_view key, std::string_view value);

// The value of the first pair whose key equals `key` ignoring ASCII case; the text ends at its
// first NUL.
std::optional<std::string_view> find_record_property(std::string_view text, std::string_view key);

// "Arc", "Pad", "Via", "Track", "Text", "Fill", "Region", "ComponentBody" (ASCII case ignored,
// surrounding ASCII blanks trimmed) give their object id.
std::optional<std::uint8_t> primitive_kind_from_name(std::string_view name);

// The angle in [0, 360); values within rounding noise of a whole degree snap to it, and a
// result of zero is a full turn (360) when `full_turn` asks for it.
double normalize_degrees(double angle, bool full_turn);

}  // namespace norvex::pcb::extraction
