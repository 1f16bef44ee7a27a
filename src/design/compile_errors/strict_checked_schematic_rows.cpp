// The compilation's design sources, realized schematics and boards, written into the strict-checked sink (see strict_checked_rows.hpp).

#include "design/compile_errors/strict_checked_rows.hpp"

namespace norvex::design::json_output {

// These must stay the only explicit definitions of the nineteen writers. Repeating one in another
// section's unit breaks the one-definition rule, and the toolchain need not report it, since
// duplicate template code is commonly merged at link time.
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationFieldContext&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationAuthoredField&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationSourceBinding&);
template bool write_json(compile_errors::StrictCheckedSink&, const NativeDiagnostic&);
// This is a separate writer from the one for DesignSource, which the view unit defines; neither
// definition can stand in for the other.
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationDesignSource&);
template bool write_json(compile_errors::StrictCheckedSink&, const PageParent&);
template bool write_json(compile_errors::StrictCheckedSink&, const NativePageAttributes&);
template bool write_json(compile_errors::StrictCheckedSink&, const SchematicPage&);
template bool write_json(compile_errors::StrictCheckedSink&, const AuthoredComponent&);
template bool write_json(compile_errors::StrictCheckedSink&, const SchematicBody&);
template bool write_json(compile_errors::StrictCheckedSink&, const ExactTerminal&);
template bool write_json(compile_errors::StrictCheckedSink&, const SchematicContact&);
template bool write_json(compile_errors::StrictCheckedSink&, const LocalIsland&);
template bool write_json(compile_errors::StrictCheckedSink&, const HierarchyContactLink&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationSchematic&);
template bool write_json(compile_errors::StrictCheckedSink&, const BoardPlacement&);
// Both board forms need a body here. Units that include the header are told not to generate one,
// so dropping either line leaves its callers with an undefined symbol.
template bool write_json(compile_errors::StrictCheckedSink&, const UnavailableBoard&);
template bool write_json(compile_errors::StrictCheckedSink&, const AvailableBoard&);
template bool write_json(compile_errors::StrictCheckedSink&, const SourceBody&);

}  // namespace norvex::design::json_output
