#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/sch_error.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::json {

inline constexpr std::string_view kSchLibInteropSchema = "norvex_tembly.schlib.interop.a0";

// One object per symbol: Name, Description, PartCount (stored count minus one, at least 1)
// and Objects.
SchResult<core::JsonValue> schlib_symbol_entries_json(const std::vector<schlib::SchLibSymbol>& symbols);
SchResult<core::JsonValue> schlib_symbol_json(const schlib::SchLibSymbol& symbol);
SchResult<core::JsonValue> schlib_record_objects_json(const schlib::SchLibSymbol& symbol);
// A record other than a pin: its fields (text keys kept as strings, other texts converted)
// and, except for the first record, its normalized owner index.
SchResult<core::JsonValue> schlib_text_record_json(const SchRecord& record, std::size_t position,
                                                   std::optional<std::uint64_t> owner_index);

// The untagged library document: "Header" (Filename, SymbolCount, the logical FontCount and,
// when it is not 0, the Fonts of the table) and "Symbols".
SchResult<core::JsonValue> schlib_json_summary(const schlib::SchLibrary& library);
SchResult<core::JsonValue> schlib_interop_document(const schlib::SchLibrary& library);
SchResult<std::string> serialize_schlib_json(const schlib::SchLibrary& library);
SchResult<std::string> serialize_schlib_json_tagged(const schlib::SchLibrary& library);

}  // namespace norvex::sch::json
