#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sch/kind_fields/graphical_common.hpp"

namespace norvex::sch {

// The drawn shape of a No-ERC marker, stored as its name.
enum class NoErcSymbol : std::uint8_t { kThinCross = 0, kThickCross, kSmallCross, kCheckbox, kTriangle };
std::string_view no_erc_symbol_name(NoErcSymbol symbol);

// A marker telling the electrical rules check which violations to suppress at a point
// (RECORD 22). The two lists hold their normalised text as value and as value as read.
struct NoErcRecord {
  GraphicalCommon graphical;
  TrackedByte orientation;  // the reader keeps it within 0 to 3
  TrackedInteger symbol;    // a NoErcSymbol value
  TrackedBool is_active;
  TrackedBool suppress_all;
  TrackedText error_kinds;
  TrackedText connection_pairs;
};

SchResult<NoErcRecord> parse_no_erc_record(RawFields fields);
SchResult<RawFields> write_no_erc_record(const NoErcRecord& record);
NoErcRecord new_no_erc_record(std::uint64_t& state);

// The violation names of a stored list that the name table knows, in table order.
std::string normalize_error_kinds(std::string_view stored);
// The canonical marker-code pairs that a stored text mentions, in canonical order.
std::string parse_connection_pairs(std::string_view stored);
// Every canonical pair joined by ",".
const std::string& all_connection_pairs();

void set_or_remove_text(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                        std::string_view upper_key, std::string_view text, bool force);

}  // namespace norvex::sch
