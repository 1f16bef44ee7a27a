// The compilation's definitions, instances, terminals, nets, project, variants and issues, written into the strict-checked sink (see strict_checked_rows.hpp).

#include "design/compile_errors/strict_checked_rows.hpp"

namespace norvex::design::json_output {

// Without extern, these lines are instantiation definitions: each makes the compiler generate the
// writer in this unit, whether or not anything here calls it. The extern line for the same type
// has already been seen through the header, and the language requires that order when both appear
// in one unit.
template bool write_json(compile_errors::StrictCheckedSink&, const NativeComponentAttributes&);
template bool write_json(compile_errors::StrictCheckedSink&, const KnownComponentBase&);
template bool write_json(compile_errors::StrictCheckedSink&, const KnownComponent&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationInstance&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationPin&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationTerminal&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationNetNaming&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationNet&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationProject&);
template bool write_json(compile_errors::StrictCheckedSink&, const VariantChange&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationVariant&);
template bool write_json(compile_errors::StrictCheckedSink&, const CoverageIssue&);
template bool write_json(compile_errors::StrictCheckedSink&, const ComponentAdmissionIssue&);
// Where a body generated here calls a writer of another section, this object file holds only a
// reference to it and needs that section's unit at link time.
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationDefinition&);
template bool write_json(compile_errors::StrictCheckedSink&, const CompilationIssue&);

}  // namespace norvex::design::json_output
