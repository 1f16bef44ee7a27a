#pragma once

// The layout facts of a SchLib file that more than one operation needs: the header text, how
// the FileHeader describes the symbols, and a Component's alias list.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::schlib {

inline constexpr std::string_view kSchLibHeaderText =
    "Mivron for Windows - Schematic Library Editor Binary File Version 5.0";

// The value of "%UTF8%{key}" when that field exists, else the value of the key, as an owned text.
std::optional<std::string> text_preferring_utf8(const RawFields& fields, std::string_view key);

// The Component's AliasList split at commas, empty pieces dropped.
std::vector<std::string> parse_alias_list(const RawFields& component_fields);

// Whether the per-symbol FileHeader entries agree with the symbols, in order.
bool check_header_entries(const RawFields& header, std::span<const SchLibSymbol> symbols);

}  // namespace norvex::sch::schlib
