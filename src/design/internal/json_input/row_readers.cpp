// The row readers every product shares, generated here once (see the declarations beside each
// family of rows).

#include "design/internal/json_input/graph_row_readers.hpp"
#include "design/json_documents.hpp"

namespace norvex::core::json_read {

// An explicit instantiation emits the body of one reader for one row type and one kind of input.
// JsonTapeValue reads a value already held in memory, and JsonTextReader& reads running text; the
// two are separate functions, so a line for one does not provide the other. The same pair may be
// instantiated explicitly just once in the whole program, so a repeated line here or in another
// source file breaks the language rule. The order of the lines has no effect.
template bool read_row(JsonTapeValue, design::internal::json_output::PersistedUidLocator&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SourceOrdinalLocator&, ReadContext&);
// The names begin at design:: and still resolve, because lookup climbs from
// norvex::core::json_read to norvex, which holds both core and design. Moving these lines to
// another namespace would also break the unqualified read_row.
template bool read_row(JsonTapeValue, design::internal::json_output::SchematicSourceKey&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SystemSourceKey&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SystemDrawingSourceKey&, ReadContext&);
// These status rows are alternatives of several bindings: the same Ambiguous can sit in an
// instance binding or a net binding. One instantiation serves them, since the reader depends on
// the row type and not on what surrounds it.
template bool read_row(JsonTapeValue, design::internal::json_output::Unresolved&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::Ambiguous&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::NotApplicable&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::ExactInstance&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::ExactNet&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::ChildTerminalTarget&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::ExactChildTerminal&, ReadContext&);
// Both occurrence types are instantiated for tape and for text, so they can be read where the
// input is still running as well as where it is already in memory. Dropping either line of a pair
// removes that route.
template bool read_row(JsonTapeValue, design::internal::json_output::SourceOccurrence&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::SourceOccurrence&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::NetOccurrence&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::NetOccurrence&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::LocalIssue&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::QueryIssue&, ReadContext&);

template bool read_row(JsonTextReader&, design::internal::json_output::StructuralInstance&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::StructuralTerminal&, ReadContext&);
// A member is either a terminal or a child net, and its form is known only once its tag and fields
// have been seen. A tape value can be looked at more than once, which suits trying one alternative
// after the other, while the net around it is read from text.
template bool read_row(JsonTapeValue, design::internal::json_output::StructuralTerminalMember&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::StructuralChildNetMember&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::StructuralNet&, ReadContext&);
// The known and unavailable rows are the two alternatives of one compile context. Each has its own
// reader, so a failure of one can be followed by an attempt with the other on the same value.
template bool read_row(JsonTapeValue, design::internal::json_output::KnownCompileContext&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::UnavailableCompileContext&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::LocalWinningField&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::KnownNamingOrigin&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::UnavailableNamingOrigin&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::DesignNetNaming&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::TerminalInfo&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::ComponentInfo&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::PageOccurrence&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::FieldContext&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::AuthoredField&, ReadContext&);
// The three target rows are told apart by their kind and carry a differently named reference, so
// each needs a reader of its own.
template bool read_row(JsonTapeValue, design::internal::json_output::LocalNetTarget&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::LocalTerminalTarget&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::LocalInstanceTarget&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SourceBinding&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::NamingGap&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::CompiledSchematicGraphB0&, ReadContext&);
// A design source is one alternative of a definition's source, and therefore has the tape form,
// although the definition that holds it is read from text.
template bool read_row(JsonTapeValue, design::internal::json_output::DesignSource&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::CompiledDefinition&, ReadContext&);

// The rows of a system source have the tape form throughout, as has SystemSource itself at the end
// of the group: once the source is in memory, its nested rows are there too.
template bool read_row(JsonTapeValue, design::internal::json_output::SystemModule&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SystemEntry&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SystemPin&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SystemConnection&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::PhysicalConnection&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::PresentEndpoint&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::NoPinEndpoint&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::UnresolvedEndpoint&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::AmbiguousEndpoint&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SystemLink&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SystemDrawingAssociation&, ReadContext&);
template bool read_row(JsonTapeValue, design::internal::json_output::SystemSource&, ReadContext&);

// The graph rows have the text form alone, so they can be read one after another without first
// loading the row as a whole.
template bool read_row(JsonTextReader&, design::internal::json_output::GraphUnitDefinition&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::GraphPageDefinition&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::GraphUnitOccurrence&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::GraphPageOccurrence&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::GraphHierarchyOccurrence&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::GraphComponentOccurrence&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::GraphLocalNetOccurrence&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::GraphTerminalOccurrence&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::GraphHierarchyTerminalBinding&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::GraphGraphicalArtifactLink&, ReadContext&);
template bool read_row(JsonTextReader&, design::internal::json_output::PhysicalPageMetadata&, ReadContext&);

}  // namespace norvex::core::json_read
