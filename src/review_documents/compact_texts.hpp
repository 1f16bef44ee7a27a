#pragma once

// The compact texts by which reviewed facts are known: a field key, a net occurrence, the impact
// of a field at one net occurrence and a System link source. Each is the record's JSON with no
// white space, members in declaration order and one fixed escaping, so two facts are the same
// exactly when their texts are equal byte for byte, and the order in which a record's members
// were read never shows.

#include <string>

#include "design/json_documents.hpp"
#include "design/views.hpp"

namespace norvex::review_documents {

// {"definition_ref":S,"source_key":K,"field":"Name"|"Text"}, K the compact schematic source key.
std::string field_key_text(const design::FieldKey& key);
// {"instance_path":[S,...],"net_ref":S}.
std::string net_occurrence_text(const design::NetOccurrence& occurrence);
// {"target":T,"project_path":S,"name":S|null,"page_ref":S|null,"physical_document_key":S,
// "effective_value":S,"removed":true|false}, T the compact net occurrence.
std::string impact_fact_text(const design::FieldImpact& impact);
// {"instance_path":[S,...],"source_key":K}, K the compact key of its form.
std::string link_source_text(const design::SourceOccurrence& source);

}  // namespace norvex::review_documents
