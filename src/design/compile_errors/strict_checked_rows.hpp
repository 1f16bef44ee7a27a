/*
 * Tells the compiler that write_json into StrictCheckedSink is instantiated elsewhere for the row
 * types listed, so a unit that includes this header calls those writers instead of generating
 * their bodies. Each declaration has one matching definition, in the unit named by the comment
 * above its group, and the two lists must be kept in step. The defining units include this header
 * as well, so where a body calls another listed writer it refers to that one by symbol, even
 * across sections. Nothing here runs or holds state: mistakes show when compiling or linking.
 */
#pragma once

// The writers of the rows of the documents proved as they are written (the compilation, its view
// and the structural graph) into the strict-checked sink. That sink has its members written
// inline, which makes each writer longer to compile, so the writers are generated once, a
// section of the documents in each of the units strict_checked_<section>_rows.cpp, and called
// from the units that prove the documents.

#include "design/compile_errors/strict_checked_sink.hpp"
#include "design/json_output/compilation_rows.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source.hpp"
#include "design/json_output/view_members.hpp"

namespace norvex::design::json_output {

// strict_checked_view_rows.cpp
extern template bool write_json(compile_errors::StrictCheckedSink&, const StructuralInstance&);
// A row type added to a section needs a line here and the same line without extern in the
// section's unit. With the line here alone, a unit that calls the writer fails to link for want of
// the symbol. With the definition alone, everything still links, but the units that use the writer
// generate its body again for themselves.
extern template bool write_json(compile_errors::StrictCheckedSink&, const StructuralTerminal&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const StructuralTerminalMember&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const StructuralChildNetMember&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const StructuralNet&);
// The known and unavailable forms are separate types, so each has its own line. Leaving one out
// only brings back implicit instantiation in the units that write that type.
extern template bool write_json(compile_errors::StrictCheckedSink&, const KnownCompileContext&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const UnavailableCompileContext&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const LocalWinningField&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const KnownNamingOrigin&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const UnavailableNamingOrigin&);
// No template arguments are written, so the compiler deduces them from the signature. The sink
// type, the const reference to the row and the bool result must all agree with a write_json
// template from the included headers; if a writer's signature changes, the line for it stops
// compiling.
extern template bool write_json(compile_errors::StrictCheckedSink&, const DesignNetNaming&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const TerminalInfo&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ComponentInfo&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const PageOccurrence&);
// FieldContext, AuthoredField, SourceBinding and DesignSource each have a counterpart in the
// schematic section whose name starts with Compilation. They must stay different types: if two of
// the names came to mean one type, two units would define the same instantiation, which the
// language allows only once in a program.
extern template bool write_json(compile_errors::StrictCheckedSink&, const FieldContext&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const AuthoredField&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const LocalNetTarget&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const LocalTerminalTarget&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const LocalInstanceTarget&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SourceBinding&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const NamingGap&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompiledSchematicGraphB0&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const DesignSource&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompiledDefinition&);

// strict_checked_source_rows.cpp
extern template bool write_json(compile_errors::StrictCheckedSink&, const PersistedUidLocator&);
// The order of the lines within a group has no effect, because a declaration generates nothing.
// What counts is that a unit sees these lines before the uses they are meant to spare.
extern template bool write_json(compile_errors::StrictCheckedSink&, const SourceOrdinalLocator&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SchematicSourceKey&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SystemSourceKey&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SystemDrawingSourceKey&);
// Short names such as this one are looked up from json_output outwards. A new type of the same
// name in json_output would hide one in an enclosing namespace and change which writer the line
// declares.
extern template bool write_json(compile_errors::StrictCheckedSink&, const Unresolved&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const Ambiguous&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const NotApplicable&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ExactInstance&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ExactNet&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ChildTerminalTarget&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ExactChildTerminal&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ObservedExact&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ObservedUnavailable&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ObservedAmbiguous&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SourceOccurrence&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const NetOccurrence&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const LocalIssue&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const QueryIssue&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SystemModule&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SystemEntry&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SystemPin&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SystemConnection&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const PhysicalConnection&);
// The endpoint forms are listed one by one because an instantiation names a concrete type. A
// further form would not be covered by the lines already here.
extern template bool write_json(compile_errors::StrictCheckedSink&, const PresentEndpoint&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const NoPinEndpoint&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const UnresolvedEndpoint&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const AmbiguousEndpoint&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SystemLink&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SystemDrawingAssociation&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SystemSource&);

// strict_checked_compilation_rows.cpp
extern template bool write_json(compile_errors::StrictCheckedSink&, const NativeComponentAttributes&);
// The groups match their units one for one and in the same order: 24 view rows, 31 source rows, 15
// compilation rows and 19 schematic rows, 89 in all. Keeping the order alike lets a missing line
// be found by laying the two lists side by side.
extern template bool write_json(compile_errors::StrictCheckedSink&, const KnownComponentBase&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const KnownComponent&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationInstance&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationPin&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationTerminal&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationNetNaming&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationNet&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationProject&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const VariantChange&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationVariant&);
// The section decides only which object file carries a writer. To move one, move its line both
// here and between the units; leaving the old definition behind would define the writer twice.
extern template bool write_json(compile_errors::StrictCheckedSink&, const CoverageIssue&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ComponentAdmissionIssue&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationDefinition&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationIssue&);

// strict_checked_schematic_rows.cpp
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationFieldContext&);
// A change to what a writer puts out needs no edit here as long as its signature stays the same,
// since callers reach the new body through the same symbol.
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationAuthoredField&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationSourceBinding&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const NativeDiagnostic&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationDesignSource&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const PageParent&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const NativePageAttributes&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SchematicPage&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const AuthoredComponent&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SchematicBody&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const ExactTerminal&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const SchematicContact&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const LocalIsland&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const HierarchyContactLink&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const CompilationSchematic&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const BoardPlacement&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const UnavailableBoard&);
extern template bool write_json(compile_errors::StrictCheckedSink&, const AvailableBoard&);
// The sink type is fixed in each line, so these declarations say nothing about writing the same
// rows into another sink.
extern template bool write_json(compile_errors::StrictCheckedSink&, const SourceBody&);

}  // namespace norvex::design::json_output
