#pragma once

// How the members of a compiled view c0 are read back: the structural rows of its definitions
// and its query issues from the text, each definition's source taken whole and read as a design
// source, then as a system source, and everything inside a source from that held value. Every
// record's members come from its description (json_output/view_member_fields.hpp); every record
// refuses members it does not name.

#include "core/json_read/row_reader.hpp"
#include "design/json_input/described_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/system_readers.hpp"
#include "design/json_output/view_member_fields.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::core::json_read {

template <>
struct JsonEnum<design::json_output::SourceFieldName> {
  static constexpr std::span<const std::string_view> names = design::json_output::kSourceFieldNames;
};
template <>
struct JsonEnum<design::json_output::NamingOriginKind> {
  static constexpr std::span<const std::string_view> names = design::json_output::kNamingOriginKindNames;
};

template <>
struct JsonUntagged<design::json_output::StructuralMember> {
  static constexpr std::string_view name = "StructuralMember";
};
template <>
struct JsonUntagged<design::json_output::CompileContext> {
  static constexpr std::string_view name = "CompileContext";
};
template <>
struct JsonUntagged<design::json_output::NamingOrigin> {
  static constexpr std::string_view name = "NamingOrigin";
};
template <>
struct JsonUntagged<design::json_output::LocalElectricalTarget> {
  static constexpr std::string_view name = "LocalElectricalTarget";
};
template <>
struct JsonUntagged<design::json_output::DefinitionSource> {
  static constexpr std::string_view name = "DefinitionSource";
};

}  // namespace norvex::core::json_read

namespace norvex::design::json_input {

inline constexpr std::string_view kCompiledViewSchema = "norvex_tembly.compiled_view.c0";

// The "schema" member of a compiled view: only "norvex_tembly.compiled_view.c0".
bool read_compiled_view_schema(core::JsonTextReader& in, core::json_read::ReadContext& ctx);

}  // namespace norvex::design::json_input
