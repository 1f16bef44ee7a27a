#pragma once

// The front door of the JSON documents design's products and views are written in, for the
// libraries above design that write or read documents of their own from the same rows.
//
// Takes: rows and a sink to write them into, or a document's parsed JSON to read them from.
// Gives:
// - the rows every document points back into the sources with (source keys, locators, bindings,
//   issue ends: `json_output/source_key_types.hpp`), the rows of the compiled view's members and
//   of a System's sources (`view_member_types`, `system_source_types`) and of paint bindings;
// - the one writer of described rows (`write_json`, the member writers and the description of a
//   diagnostic) and the sinks it writes into (`LimitedJsonBuffer`, `JsonByteVec`, `ByteCounter`),
//   each taking a piece whole or not at all;
// - the readers of the same rows (`read_row`, and those of source keys, views and Systems in
//   `json_input`), which give both forms and every failure text from the rows' descriptions.
// A new document's rows are described once, in json_output, for both the writer and the reader.

#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/system_readers.hpp"
#include "design/json_input/view_readers.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/paint_binding_types.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source_types.hpp"
#include "design/json_output/view_member_types.hpp"
#include "design/json_output/view_members.hpp"

namespace norvex::design {

using json_output::Ambiguous;
using json_output::AmbiguousEndpoint;
using json_output::AuthoredField;
using json_output::ByteCounter;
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
using json_output::JsonArrayOut;
using json_output::JsonByteVec;
using json_output::JsonMemberMap;
using json_output::JsonObjectOut;
using json_output::KnownNamingOrigin;
using json_output::LimitedJsonBuffer;
using json_output::LinkEndpoint;
using json_output::LocalIssue;
using json_output::NamingGap;
using json_output::NamingOriginKind;
using json_output::NetBinding;
using json_output::NetOccurrence;
using json_output::NoPinEndpoint;
using json_output::NotApplicable;
using json_output::OwnedSourceLocator;
using json_output::PaintBindingsC0;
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
using json_output::write_json;

}  // namespace norvex::design
