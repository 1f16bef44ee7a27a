/*
 * Declares, for two text sinks, that the `write_json` instantiations of the compilation rows exist
 * elsewhere, so a unit including this header calls them instead of generating its own. The first
 * block covers `JsonByteVec`, the second repeats the same row types in the same order for
 * `LimitedJsonBuffer`. Rows nest: a definition's writer reaches the writers of its instances, nets
 * and boards, and the bool result carries a failure back out to the outermost call. A row declared
 * here needs its matching explicit instantiation in row_writers.cpp, or calls to it may fail at
 * link time.
 */
#pragma once

// The definitions of the compilation c0 and everything inside them: instances with their known
// components, terminals with pins, nets with their naming, project, variants, the design source
// (or a system source), the realized schematic, boards and the definition's issues; and the
// document's top-level issues. Written in one pass, members in the order each row's description
// in json_rows.hpp lists them. The writers alone; the types are in json_rows.hpp, which a user
// that only builds or reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json_number.hpp"
#include "design/json_rows.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::json_output {

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const NativeComponentAttributes&);
// `KnownComponent` holds this row as its `base` member, next to optional
// `NativeComponentAttributes` that appear under the key "norvex" and leave no trace when absent.
extern template bool write_json(JsonByteVec&, const KnownComponentBase&);
extern template bool write_json(JsonByteVec&, const KnownComponent&);
extern template bool write_json(JsonByteVec&, const CompilationInstance&);
extern template bool write_json(JsonByteVec&, const CompilationPin&);
// Holds an optional `CompilationPin` written as the nested object "pin". Inside it a missing pin
// name is still written, as null, so a reader can tell a nameless pin from a terminal without a
// pin.
extern template bool write_json(JsonByteVec&, const CompilationTerminal&);
extern template bool write_json(JsonByteVec&, const CompilationNetNaming&);
extern template bool write_json(JsonByteVec&, const CompilationNet&);
extern template bool write_json(JsonByteVec&, const CompilationProject&);
// An absent optional of a change is left out, while `fitted` is written even when false: instance
// "I" unfitted with nothing else gives {"instance_ref":"I","fitted":false}.
extern template bool write_json(JsonByteVec&, const VariantChange&);
extern template bool write_json(JsonByteVec&, const CompilationVariant&);
extern template bool write_json(JsonByteVec&, const CompilationFieldContext&);
extern template bool write_json(JsonByteVec&, const CompilationAuthoredField&);
extern template bool write_json(JsonByteVec&, const CompilationSourceBinding&);
extern template bool write_json(JsonByteVec&, const NativeDiagnostic&);
extern template bool write_json(JsonByteVec&, const CompilationDesignSource&);
extern template bool write_json(JsonByteVec&, const PageParent&);
extern template bool write_json(JsonByteVec&, const NativePageAttributes&);
extern template bool write_json(JsonByteVec&, const SchematicPage&);
extern template bool write_json(JsonByteVec&, const AuthoredComponent&);
extern template bool write_json(JsonByteVec&, const SchematicBody&);
// One alternative of `ContactTerminalBinding`. The row writes its own tag, "status":"exact", ahead
// of "terminal_ref", so the variant around it adds no wrapper object.
extern template bool write_json(JsonByteVec&, const ExactTerminal&);
extern template bool write_json(JsonByteVec&, const SchematicContact&);
extern template bool write_json(JsonByteVec&, const LocalIsland&);
extern template bool write_json(JsonByteVec&, const HierarchyContactLink&);
extern template bool write_json(JsonByteVec&, const CompilationSchematic&);
extern template bool write_json(JsonByteVec&, const BoardPlacement&);
// This row and `AvailableBoard` are alternatives of `CompilationBoard`, told apart in the output
// by a leading "status" of "unavailable" or "available". A reader picks the shape from that tag,
// so it has to stay the first member.
extern template bool write_json(JsonByteVec&, const UnavailableBoard&);
extern template bool write_json(JsonByteVec&, const AvailableBoard&);
extern template bool write_json(JsonByteVec&, const SourceBody&);
extern template bool write_json(JsonByteVec&, const CoverageIssue&);
extern template bool write_json(JsonByteVec&, const ComponentAdmissionIssue&);
// The outermost row of the nesting. With just an id set it still writes nine members, the empty
// lists as [] and the missing selected variant as null; "project" appears between "nets" and
// "selected_variant" when it is set.
extern template bool write_json(JsonByteVec&, const CompilationDefinition&);
extern template bool write_json(JsonByteVec&, const CompilationIssue&);
// From here the same rows for the sink with a byte limit, where a write can return false midway
// and leave partial text behind. A new row type needs a line in both blocks. With a line in one
// block alone the other sink's writer still works, but is generated again in each unit that uses
// it.
extern template bool write_json(LimitedJsonBuffer&, const NativeComponentAttributes&);
extern template bool write_json(LimitedJsonBuffer&, const KnownComponentBase&);
extern template bool write_json(LimitedJsonBuffer&, const KnownComponent&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationInstance&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationPin&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationTerminal&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationNetNaming&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationNet&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationProject&);
extern template bool write_json(LimitedJsonBuffer&, const VariantChange&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationVariant&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationFieldContext&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationAuthoredField&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationSourceBinding&);
extern template bool write_json(LimitedJsonBuffer&, const NativeDiagnostic&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationDesignSource&);
extern template bool write_json(LimitedJsonBuffer&, const PageParent&);
extern template bool write_json(LimitedJsonBuffer&, const NativePageAttributes&);
extern template bool write_json(LimitedJsonBuffer&, const SchematicPage&);
extern template bool write_json(LimitedJsonBuffer&, const AuthoredComponent&);
extern template bool write_json(LimitedJsonBuffer&, const SchematicBody&);
extern template bool write_json(LimitedJsonBuffer&, const ExactTerminal&);
extern template bool write_json(LimitedJsonBuffer&, const SchematicContact&);
extern template bool write_json(LimitedJsonBuffer&, const LocalIsland&);
extern template bool write_json(LimitedJsonBuffer&, const HierarchyContactLink&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationSchematic&);
extern template bool write_json(LimitedJsonBuffer&, const BoardPlacement&);
extern template bool write_json(LimitedJsonBuffer&, const UnavailableBoard&);
extern template bool write_json(LimitedJsonBuffer&, const AvailableBoard&);
extern template bool write_json(LimitedJsonBuffer&, const SourceBody&);
extern template bool write_json(LimitedJsonBuffer&, const CoverageIssue&);
extern template bool write_json(LimitedJsonBuffer&, const ComponentAdmissionIssue&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationDefinition&);
extern template bool write_json(LimitedJsonBuffer&, const CompilationIssue&);

}  // namespace norvex::design::internal::json_output
