// The source keys and the system sources, written into the strict-checked sink (see strict_checked_rows.hpp).

#include "design/compile_errors/strict_checked_rows.hpp"

namespace norvex::design::json_output {

// Removing a line here while its extern twin stays in the header leaves that writer without a
// body. The compiler accepts this; the error comes from the linker, and only once something refers
// to the writer.
template bool write_json(compile_errors::StrictCheckedSink&, const PersistedUidLocator&);
template bool write_json(compile_errors::StrictCheckedSink&, const SourceOrdinalLocator&);
template bool write_json(compile_errors::StrictCheckedSink&, const SchematicSourceKey&);
template bool write_json(compile_errors::StrictCheckedSink&, const SystemSourceKey&);
template bool write_json(compile_errors::StrictCheckedSink&, const SystemDrawingSourceKey&);
// This name must mean the same type here as in the header. Both lines stand in json_output, so a
// declaration placed between them that hid the name would leave the header's writer undefined.
template bool write_json(compile_errors::StrictCheckedSink&, const Unresolved&);
template bool write_json(compile_errors::StrictCheckedSink&, const Ambiguous&);
template bool write_json(compile_errors::StrictCheckedSink&, const NotApplicable&);
template bool write_json(compile_errors::StrictCheckedSink&, const ExactInstance&);
template bool write_json(compile_errors::StrictCheckedSink&, const ExactNet&);
template bool write_json(compile_errors::StrictCheckedSink&, const ChildTerminalTarget&);
template bool write_json(compile_errors::StrictCheckedSink&, const ExactChildTerminal&);
// An explicit definition needs the template's body in view, not just its declaration. The bodies
// arrive through the header's includes, so moving one of them into a source file would leave its
// line here with nothing to generate.
template bool write_json(compile_errors::StrictCheckedSink&, const ObservedExact&);
template bool write_json(compile_errors::StrictCheckedSink&, const ObservedUnavailable&);
template bool write_json(compile_errors::StrictCheckedSink&, const ObservedAmbiguous&);
template bool write_json(compile_errors::StrictCheckedSink&, const SourceOccurrence&);
template bool write_json(compile_errors::StrictCheckedSink&, const NetOccurrence&);
template bool write_json(compile_errors::StrictCheckedSink&, const LocalIssue&);
template bool write_json(compile_errors::StrictCheckedSink&, const QueryIssue&);
template bool write_json(compile_errors::StrictCheckedSink&, const SystemModule&);
template bool write_json(compile_errors::StrictCheckedSink&, const SystemEntry&);
template bool write_json(compile_errors::StrictCheckedSink&, const SystemPin&);
template bool write_json(compile_errors::StrictCheckedSink&, const SystemConnection&);
template bool write_json(compile_errors::StrictCheckedSink&, const PhysicalConnection&);
// This is the longest of the four lists, 31 of the 89 writers. Each section compiles on its own,
// so a line added here lengthens this unit's build and not that of the other three.
template bool write_json(compile_errors::StrictCheckedSink&, const PresentEndpoint&);
template bool write_json(compile_errors::StrictCheckedSink&, const NoPinEndpoint&);
template bool write_json(compile_errors::StrictCheckedSink&, const UnresolvedEndpoint&);
template bool write_json(compile_errors::StrictCheckedSink&, const AmbiguousEndpoint&);
template bool write_json(compile_errors::StrictCheckedSink&, const SystemLink&);
template bool write_json(compile_errors::StrictCheckedSink&, const SystemDrawingAssociation&);
template bool write_json(compile_errors::StrictCheckedSink&, const SystemSource&);

}  // namespace norvex::design::json_output
