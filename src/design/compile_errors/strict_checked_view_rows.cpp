// The view's rows, written into the strict-checked sink (see strict_checked_rows.hpp).

#include "design/compile_errors/strict_checked_rows.hpp"

namespace norvex::design::json_output {

// The header's extern lines apply in this unit too, so a call from one writer to another does not
// by itself have the second one generated; its own line in this list does. The lines can therefore
// be reordered freely, even where a row contains another row listed further down.
template bool write_json(compile_errors::StrictCheckedSink&, const StructuralInstance&);
template bool write_json(compile_errors::StrictCheckedSink&, const StructuralTerminal&);
template bool write_json(compile_errors::StrictCheckedSink&, const StructuralTerminalMember&);
template bool write_json(compile_errors::StrictCheckedSink&, const StructuralChildNetMember&);
template bool write_json(compile_errors::StrictCheckedSink&, const StructuralNet&);
template bool write_json(compile_errors::StrictCheckedSink&, const KnownCompileContext&);
template bool write_json(compile_errors::StrictCheckedSink&, const UnavailableCompileContext&);
template bool write_json(compile_errors::StrictCheckedSink&, const LocalWinningField&);
template bool write_json(compile_errors::StrictCheckedSink&, const KnownNamingOrigin&);
template bool write_json(compile_errors::StrictCheckedSink&, const UnavailableNamingOrigin&);
template bool write_json(compile_errors::StrictCheckedSink&, const DesignNetNaming&);
template bool write_json(compile_errors::StrictCheckedSink&, const TerminalInfo&);
template bool write_json(compile_errors::StrictCheckedSink&, const ComponentInfo&);
template bool write_json(compile_errors::StrictCheckedSink&, const PageOccurrence&);
template bool write_json(compile_errors::StrictCheckedSink&, const FieldContext&);
template bool write_json(compile_errors::StrictCheckedSink&, const AuthoredField&);
template bool write_json(compile_errors::StrictCheckedSink&, const LocalNetTarget&);
template bool write_json(compile_errors::StrictCheckedSink&, const LocalTerminalTarget&);
template bool write_json(compile_errors::StrictCheckedSink&, const LocalInstanceTarget&);
template bool write_json(compile_errors::StrictCheckedSink&, const SourceBinding&);
template bool write_json(compile_errors::StrictCheckedSink&, const NamingGap&);
// The row type is part of the symbol that callers link against, so a renamed type has to be
// changed here and in the header together.
template bool write_json(compile_errors::StrictCheckedSink&, const CompiledSchematicGraphB0&);
template bool write_json(compile_errors::StrictCheckedSink&, const DesignSource&);
// CompilationDefinition, defined in the compilation unit, is a different type with a similar name.
// Writing that name here by mistake would still compile, but would define its writer twice and
// leave this one undefined.
template bool write_json(compile_errors::StrictCheckedSink&, const CompiledDefinition&);

}  // namespace norvex::design::json_output
