#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_encoding.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::pcb {

// Readers of rules, classes and other property records of a board, and small helpers of the
// footprint-library writer around record text and u32-framed blocks. None keeps state.

// A rule record's fields by upper-cased key, in order of first appearance; a repeated key keeps
// its first position and takes the later value.
using RecordPropertyMap = core::RecordFields;
inline constexpr core::PairRules kRulePropertyRules{core::RepeatedKey::LastValueAtFirstPlace, core::KeyMatch::Exact};
RecordPropertyMap index_record_properties(std::string_view payload);

// A rule's number: nothing for an empty or unreadable text; InvalidValue (stream Rules6/Data)
// for non-ASCII text or a literal that is not finite.
PcbResult<std::optional<double>> parse_rule_number(std::string_view text);
PcbError rules_record_error(std::string_view message);
// "0", "F", "NO", "FALSE" and "1", "T", "YES", "TRUE" in any case, white space trimmed.
std::optional<bool> parse_flag_text(std::string_view text);

// A record's property text: the payload up to its first NUL.
std::string_view record_property_text(std::string_view payload);
std::string_view record_property_text(const PropertyRecord& record);
std::string_view record_property_text(const RuleRecord& record);
PropertyPairIter record_property_iter(const PropertyRecord& record);

std::optional<double> rotation_property(std::string_view text);
std::optional<std::int64_t> find_property_integer(std::string_view text, std::string_view key);

// The kind code of a class record: 1, 2, 3, 4, 6, 7 for KIND 1 to 4, 6, 7; 0 otherwise (also
// for KIND 5). Design review reads 0 as a net class and 6 as a differential-pair class.
using ClassKind = std::uint8_t;
ClassKind class_kind(std::string_view text);
// The decoded values of M0, M1, ... up to the first missing number.
std::vector<std::string> class_members(std::string_view text);

// The value of the first pair whose key equals `key` after full upper-casing of both.
const std::string* find_decoded_property(const PropertyPairs& pairs, std::string_view key);
// The decoded value of a key (given in the code page) in a record's text; empty when absent.
std::string read_property_text(std::string_view text, std::string_view key);
// The same value read from a record's pairs decoded once, for a reader that takes several keys.
std::string read_decoded_property(const PropertyPairs& pairs, std::string_view key);
// The decoded NAME value (key trimmed, ASCII case ignored); empty when absent.
std::string record_name_property(std::string_view text);

// Appends the u32 length and the bytes; a block too long for the u32 field is refused and the
// buffer left as it was.
PcbStatus write_u32_framed_block(std::string& out, std::string_view block, std::string_view name);
// "0,7,200".
std::string format_byte_list(std::string_view bytes);

}  // namespace norvex::pcb
