/*
 * Keeps the JSON writers of the view's rows from being instantiated in each unit that includes
 * this header. Every declaration names one pairing of a sink, JsonByteVec or LimitedJsonBuffer,
 * with one row type, and a call with that pairing links to the shared instantiation. The includes
 * must come first, because an explicit instantiation can only name a template and types already
 * declared. A pairing without a matching definition fails at link time in units that call it,
 * while a row or sink not listed is instantiated implicitly where it is used.
 */
#pragma once

// The writer of the members of the compiled view c0 (and of the ones the compilation c0 shares
// with it): each record as view_member_types.hpp lists its members; here are the names. The
// types are in view_member_types.hpp, which a user that only builds or reads them includes
// instead.

#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::design::json_output {

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const StructuralInstance&);
extern template bool write_json(JsonByteVec&, const StructuralTerminal&);
// This row and the next are the two forms of StructuralMember; the constant "type" member,
// "terminal" or "child_net", tells them apart in the JSON.
extern template bool write_json(JsonByteVec&, const StructuralTerminalMember&);
extern template bool write_json(JsonByteVec&, const StructuralChildNetMember&);
extern template bool write_json(JsonByteVec&, const StructuralNet&);
// KnownCompileContext is an alias of CompileOptionValues, so this covers calls made under either
// name.
extern template bool write_json(JsonByteVec&, const KnownCompileContext&);
extern template bool write_json(JsonByteVec&, const UnavailableCompileContext&);
extern template bool write_json(JsonByteVec&, const LocalWinningField&);
extern template bool write_json(JsonByteVec&, const KnownNamingOrigin&);
extern template bool write_json(JsonByteVec&, const UnavailableNamingOrigin&);
extern template bool write_json(JsonByteVec&, const DesignNetNaming&);
extern template bool write_json(JsonByteVec&, const TerminalInfo&);
extern template bool write_json(JsonByteVec&, const ComponentInfo&);
extern template bool write_json(JsonByteVec&, const PageOccurrence&);
extern template bool write_json(JsonByteVec&, const FieldContext&);
extern template bool write_json(JsonByteVec&, const AuthoredField&);
extern template bool write_json(JsonByteVec&, const LocalNetTarget&);
extern template bool write_json(JsonByteVec&, const LocalTerminalTarget&);
extern template bool write_json(JsonByteVec&, const LocalInstanceTarget&);
extern template bool write_json(JsonByteVec&, const SourceBinding&);
// Its two optional members differ when absent: with neither set, the row has "net_ref" as null, no
// "source_key" at all, and then "reason".
extern template bool write_json(JsonByteVec&, const NamingGap&);
extern template bool write_json(JsonByteVec&, const CompiledSchematicGraphB0&);
// This is the "design" form of DefinitionSource; SystemSource, the other form, is not in this
// list.
extern template bool write_json(JsonByteVec&, const DesignSource&);
extern template bool write_json(JsonByteVec&, const CompiledDefinition&);
// From here the same row types repeat for the second sink. The two lists are independent: a row
// added to only one still compiles, but its writer for the other sink is again generated in each
// unit that uses it.
extern template bool write_json(LimitedJsonBuffer&, const StructuralInstance&);
extern template bool write_json(LimitedJsonBuffer&, const StructuralTerminal&);
extern template bool write_json(LimitedJsonBuffer&, const StructuralTerminalMember&);
extern template bool write_json(LimitedJsonBuffer&, const StructuralChildNetMember&);
extern template bool write_json(LimitedJsonBuffer&, const StructuralNet&);
extern template bool write_json(LimitedJsonBuffer&, const KnownCompileContext&);
extern template bool write_json(LimitedJsonBuffer&, const UnavailableCompileContext&);
extern template bool write_json(LimitedJsonBuffer&, const LocalWinningField&);
extern template bool write_json(LimitedJsonBuffer&, const KnownNamingOrigin&);
extern template bool write_json(LimitedJsonBuffer&, const UnavailableNamingOrigin&);
extern template bool write_json(LimitedJsonBuffer&, const DesignNetNaming&);
extern template bool write_json(LimitedJsonBuffer&, const TerminalInfo&);
extern template bool write_json(LimitedJsonBuffer&, const ComponentInfo&);
extern template bool write_json(LimitedJsonBuffer&, const PageOccurrence&);
extern template bool write_json(LimitedJsonBuffer&, const FieldContext&);
extern template bool write_json(LimitedJsonBuffer&, const AuthoredField&);
extern template bool write_json(LimitedJsonBuffer&, const LocalNetTarget&);
extern template bool write_json(LimitedJsonBuffer&, const LocalTerminalTarget&);
extern template bool write_json(LimitedJsonBuffer&, const LocalInstanceTarget&);
extern template bool write_json(LimitedJsonBuffer&, const SourceBinding&);
extern template bool write_json(LimitedJsonBuffer&, const NamingGap&);
extern template bool write_json(LimitedJsonBuffer&, const CompiledSchematicGraphB0&);
extern template bool write_json(LimitedJsonBuffer&, const DesignSource&);
extern template bool write_json(LimitedJsonBuffer&, const CompiledDefinition&);

}  // namespace norvex::design::json_output
