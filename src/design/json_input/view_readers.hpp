#pragma once

// How the members of a compiled view c0 are read back: the structural rows of its definitions
// and its query issues from the text, each definition's source taken whole and read as a design
// source, then as a system source, and everything inside a source from that held value. Every
// record's members come from its description (json_output/view_member_types.hpp); every record
// refuses members it does not name.

#include "core/json_read/row_reader.hpp"
#include "design/json_input/described_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/system_readers.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::design::json_input {

inline constexpr std::string_view kCompiledViewSchema = "norvex_tembly.compiled_view.c0";

// The "schema" member of a compiled view: only "norvex_tembly.compiled_view.c0".
bool read_compiled_view_schema(core::JsonTextReader& in, core::json_read::ReadContext& ctx);

}  // namespace norvex::design::json_input
