#pragma once

// The front door of the rows design's documents are made of, without their writer or readers, for
// the libraries above design that hold, compare or build the rows of a view or a System's sources.
//
// Takes: nothing; types only. Gives:
// - the rows every document points back into the sources with: source keys and locators, the
//   occurrences of nets, instances and terminals, bindings and query issues
//   (`json_output/source_key_types.hpp`);
// - the rows of the compiled view's members: definitions, design sources, the structural
//   instances, nets and members, the naming of nets and the authored fields
//   (`json_output/view_member_types.hpp`);
// - the rows of a System's sources: modules, pins, connections, links and their endpoints
//   (`json_output/system_source_types.hpp`).
// The writer and readers of the same rows, with the sinks, are json_documents.hpp, which
// includes this door; the compiled view that holds them is views.hpp.

#include "design/json_output/source_key_types.hpp"
#include "design/json_output/system_source_types.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::design {

using json_output::Ambiguous;
using json_output::AmbiguousEndpoint;
using json_output::AuthoredField;
using json_output::ChildBinding;
using json_output::CompiledDefinition;
using json_output::CompiledSourceKey;
using json_output::DefinitionSource;
using json_output::DesignNetNaming;
using json_output::DesignSource;
using json_output::enum_name;
using json_output::ExactChildTerminal;
using json_output::ExactInstance;
using json_output::ExactNet;
using json_output::InstanceBinding;
using json_output::KnownNamingOrigin;
using json_output::LinkEndpoint;
using json_output::LocalIssue;
using json_output::NamingGap;
using json_output::NamingOriginKind;
using json_output::NetBinding;
using json_output::NetOccurrence;
using json_output::NoPinEndpoint;
using json_output::NotApplicable;
using json_output::OwnedSourceLocator;
using json_output::PersistedUidLocator;
using json_output::PhysicalConnection;
using json_output::PresentEndpoint;
using json_output::QueryIssue;
using json_output::schematic_object_kind_name;
using json_output::SchematicObjectKind;
using json_output::SourceFieldName;
using json_output::SourceOccurrence;
using json_output::SourceOrdinalLocator;
using json_output::StructuralChildNetMember;
using json_output::StructuralInstance;
using json_output::StructuralMember;
using json_output::StructuralNet;
using json_output::StructuralTerminal;
using json_output::SystemConnection;
using json_output::SystemEntry;
using json_output::SystemLink;
using json_output::SystemModule;
using json_output::SystemObjectKind;
using json_output::SystemPin;
using json_output::SystemSource;
using json_output::SystemSourceKey;
using json_output::UnavailableNamingOrigin;
using json_output::Unresolved;
using json_output::UnresolvedEndpoint;

}  // namespace norvex::design
