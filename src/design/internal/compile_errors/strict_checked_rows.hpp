/*
 * Eight list macros each take the name of another macro, ROW, and apply it to every row type of
 * their section. Two macros are meant for that place: one turns a type into an explicit
 * instantiation declaration of write_json() for StrictCheckedSink, the other into the matching
 * definition. The lists are expanded below with the declaring one, so a unit that includes this
 * header leaves the listed writers to be found at link time, while a section's own unit expands
 * its list again with the generating one. Both expansions read the same list, which keeps
 * declarations and definitions in step.
 */
#pragma once

// The writers of the rows of the documents proved as they are written (the compilation, its view
// and the structural graph) into the strict-checked sink. That sink has its members written
// inline, which makes each writer longer to compile, so the writers are generated once, a
// section of the documents in each of the units strict_checked_<section>_rows.cpp, and called
// from the units that prove the documents. Each section's row types are listed once, below: the
// list declares the section's writers here and generates them in its unit.

#include "design/internal/compile_errors/strict_checked_sink.hpp"
#include "design/internal/json_output/compilation_rows.hpp"
#include "design/json_documents.hpp"

// The rows strict_checked_structural_rows.cpp generates.
#define NORVEX_STRICT_CHECKED_STRUCTURAL_ROWS(ROW) \
  ROW(StructuralInstance)                          \
  ROW(StructuralTerminal)                          \
  ROW(StructuralTerminalMember)                    \
  ROW(StructuralChildNetMember)                    \
  ROW(StructuralNet)                               \
  ROW(KnownCompileContext)                         \
  ROW(UnavailableCompileContext)                   \
  ROW(LocalWinningField)                           \
  ROW(KnownNamingOrigin)                           \
  ROW(UnavailableNamingOrigin)                     \
  ROW(DesignNetNaming)                             \
  ROW(CompiledSchematicGraphB0)

// The rows strict_checked_view_rows.cpp generates.
#define NORVEX_STRICT_CHECKED_VIEW_ROWS(ROW) \
  ROW(TerminalInfo)                          \
  ROW(ComponentInfo)                         \
  ROW(PageOccurrence)                        \
  ROW(FieldContext)                          \
  ROW(AuthoredField)                         \
  ROW(LocalNetTarget)                        \
  ROW(LocalTerminalTarget)                   \
  ROW(LocalInstanceTarget)                   \
  ROW(SourceBinding)                         \
  ROW(NamingGap)                             \
  ROW(DesignSource)                          \
  ROW(CompiledDefinition)

// The rows strict_checked_source_rows.cpp generates.
#define NORVEX_STRICT_CHECKED_SOURCE_ROWS(ROW) \
  ROW(PersistedUidLocator)                     \
  ROW(SourceOrdinalLocator)                    \
  ROW(SchematicSourceKey)                      \
  ROW(SystemSourceKey)                         \
  ROW(SystemDrawingSourceKey)                  \
  ROW(Unresolved)                              \
  ROW(Ambiguous)                               \
  ROW(NotApplicable)                           \
  ROW(ExactInstance)                           \
  ROW(ExactNet)                                \
  ROW(ChildTerminalTarget)                     \
  ROW(ExactChildTerminal)                      \
  ROW(ObservedExact)                           \
  ROW(ObservedUnavailable)                     \
  ROW(ObservedAmbiguous)                       \
  ROW(SourceOccurrence)                        \
  ROW(NetOccurrence)                           \
  ROW(LocalIssue)                              \
  ROW(QueryIssue)

// The rows strict_checked_system_rows.cpp generates.
#define NORVEX_STRICT_CHECKED_SYSTEM_ROWS(ROW) \
  ROW(SystemModule)                            \
  ROW(SystemEntry)                             \
  ROW(SystemPin)                               \
  ROW(SystemConnection)                        \
  ROW(PhysicalConnection)                      \
  ROW(PresentEndpoint)                         \
  ROW(NoPinEndpoint)                           \
  ROW(UnresolvedEndpoint)                      \
  ROW(AmbiguousEndpoint)                       \
  ROW(SystemLink)                              \
  ROW(SystemDrawingAssociation)                \
  ROW(SystemSource)

// The rows strict_checked_instance_rows.cpp generates.
#define NORVEX_STRICT_CHECKED_INSTANCE_ROWS(ROW) \
  ROW(NativeComponentAttributes)                 \
  ROW(KnownComponentBase)                        \
  ROW(KnownComponent)                            \
  ROW(CompilationInstance)                       \
  ROW(CompilationPin)                            \
  ROW(CompilationTerminal)

// The rows strict_checked_compilation_rows.cpp generates.
#define NORVEX_STRICT_CHECKED_COMPILATION_ROWS(ROW) \
  ROW(CompilationNetNaming)                         \
  ROW(CompilationNet)                               \
  ROW(CompilationProject)                           \
  ROW(VariantChange)                                \
  ROW(CompilationVariant)                           \
  ROW(CoverageIssue)                                \
  ROW(ComponentAdmissionIssue)                      \
  ROW(CompilationDefinition)                        \
  ROW(CompilationIssue)

// The rows strict_checked_design_source_rows.cpp generates.
#define NORVEX_STRICT_CHECKED_DESIGN_SOURCE_ROWS(ROW) \
  ROW(CompilationFieldContext)                        \
  ROW(CompilationAuthoredField)                       \
  ROW(CompilationSourceBinding)                       \
  ROW(NativeDiagnostic)                               \
  ROW(CompilationDesignSource)                        \
  ROW(BoardPlacement)                                 \
  ROW(UnavailableBoard)                               \
  ROW(AvailableBoard)                                 \
  ROW(SourceBody)

// The rows strict_checked_schematic_rows.cpp generates.
#define NORVEX_STRICT_CHECKED_SCHEMATIC_ROWS(ROW) \
  ROW(PageParent)                                 \
  ROW(NativePageAttributes)                       \
  ROW(SchematicPage)                              \
  ROW(AuthoredComponent)                          \
  ROW(SchematicBody)                              \
  ROW(ExactTerminal)                              \
  ROW(SchematicContact)                           \
  ROW(LocalIsland)                                \
  ROW(HierarchyContactLink)                       \
  ROW(CompilationSchematic)

// ROW(SystemPin) becomes "extern template bool write_json(compile_errors::StrictCheckedSink&,
// const SystemPin&);". The template arguments are deduced from the two parameter types, so a
// write_json template that fits the row must already be declared, which is why the row headers are
// included first. The declaration stops implicit instantiation of a writer that is not inline; a
// row that is declared but generated in no unit therefore compiles and then fails to link where
// its writer is called. The semicolon is part of the macro because the lists put nothing between
// their rows.
#define NORVEX_STRICT_CHECKED_ROW_DECLARED(Row) \
  extern template bool write_json(compile_errors::StrictCheckedSink&, const Row&);
// Without "extern" the same line is an explicit instantiation definition, which emits the writer's
// code. The language allows one such definition per writer in the whole program, so a list is to
// be expanded with this macro in a single unit. In that unit the definition has to follow the
// declaration, an order that including this header first provides. The expansion also belongs
// inside the json_output namespace, since write_json and the row names are unqualified and
// compile_errors is looked up from the enclosing internal namespace.
#define NORVEX_STRICT_CHECKED_ROW_GENERATED(Row) template bool write_json(compile_errors::StrictCheckedSink&, const Row&);

namespace norvex::design::internal::json_output {

// The macro is passed by name alone: without a parenthesis after it, it is not expanded as an
// argument, only once the list has put it in front of each "(Type)". A new row type goes into
// exactly one of the lists. Naming it in two would merely repeat a declaration here, but would
// define the same writer in two units. A new list needs its own line in this block, or its writers
// would be instantiated implicitly in each unit that calls them.
NORVEX_STRICT_CHECKED_STRUCTURAL_ROWS(NORVEX_STRICT_CHECKED_ROW_DECLARED)
NORVEX_STRICT_CHECKED_VIEW_ROWS(NORVEX_STRICT_CHECKED_ROW_DECLARED)
NORVEX_STRICT_CHECKED_SOURCE_ROWS(NORVEX_STRICT_CHECKED_ROW_DECLARED)
NORVEX_STRICT_CHECKED_SYSTEM_ROWS(NORVEX_STRICT_CHECKED_ROW_DECLARED)
NORVEX_STRICT_CHECKED_INSTANCE_ROWS(NORVEX_STRICT_CHECKED_ROW_DECLARED)
NORVEX_STRICT_CHECKED_COMPILATION_ROWS(NORVEX_STRICT_CHECKED_ROW_DECLARED)
NORVEX_STRICT_CHECKED_DESIGN_SOURCE_ROWS(NORVEX_STRICT_CHECKED_ROW_DECLARED)
NORVEX_STRICT_CHECKED_SCHEMATIC_ROWS(NORVEX_STRICT_CHECKED_ROW_DECLARED)

}  // namespace norvex::design::internal::json_output
