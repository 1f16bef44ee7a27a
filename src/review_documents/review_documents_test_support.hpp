#pragma once

// Test helper: a writer of the review records that is not the readers' own, so that what the
// compiled-view queries answer can be written out and read back. A record becomes a tree of
// JSON values whose records know their member names and which member is their tag; the tree is
// then written in one of four layouts: the object form in declaration order, the object form with
// its members shuffled, the array form (where the record allows it), and the object form with
// each record's tag written last.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_rows.hpp"
#include "design/views.hpp"
#include "review_documents/proposal_decisions.hpp"
#include "review_documents/review_observations.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::review_documents::testing {

struct JsonNode {
  enum class Kind : std::uint8_t { Null, Bool, Integer, Text, List, Record };
  Kind kind = Kind::Null;
  bool flag = false;
  std::int64_t integer = 0;
  std::string text;
  // A list's elements, or a record's member values in declaration order.
  std::vector<JsonNode> items;
  // A record's member names, and whether each is given (an optional member may be left out).
  std::vector<std::string_view> names;
  std::vector<bool> given;
  std::size_t tag = static_cast<std::size_t>(-1);  // the record's tag member, if it has one
};

enum class RecordLayout : std::uint8_t { Declared, Shuffled, Array, TagsLast };
inline constexpr RecordLayout kAllLayouts[] = {RecordLayout::Declared, RecordLayout::Shuffled, RecordLayout::Array,
                                               RecordLayout::TagsLast};
const char* layout_name(RecordLayout layout);

// Appends the node's JSON text in that layout. A record whose left-out members are not all at
// its end keeps the object form under RecordLayout::Array, since positions cannot skip a member.
void write_node(const JsonNode& node, RecordLayout layout, std::string& out);
std::string node_text(const JsonNode& node, RecordLayout layout);

JsonNode list_node(std::vector<JsonNode> items);

// The records as trees.
JsonNode to_node(const design::internal::json_output::CompiledSourceKey& key);
JsonNode to_node(const design::internal::json_output::SchematicSourceKey& key);
JsonNode to_node(const design::internal::json_output::NetOccurrence& occurrence);
JsonNode to_node(const design::internal::json_output::SourceOccurrence& occurrence);
JsonNode to_node(const design::internal::json_output::QueryIssue& issue);
JsonNode to_node(const design::internal::compiled_view::FieldKey& key);
JsonNode to_node(const design::internal::compiled_view::FieldExplanation& field);
JsonNode to_node(const design::internal::compiled_view::ChildNetSummary& summary);
JsonNode to_node(const design::internal::compiled_view::EndpointExplanation& endpoint);
JsonNode to_node(const design::internal::compiled_view::LinkExplanation& link);
JsonNode to_node(const design::internal::compiled_view::NetExplanation& explanation);
// The source selection document with its schema word, nine members.
JsonNode to_node(const design::internal::compiled_view::SourceSelection& selection);
JsonNode to_node(const design::internal::compiled_view::FieldImpact& impact);
JsonNode to_node(const design::internal::compiled_view::ExplainedLinkEndpoint& endpoint);

JsonNode to_node(const ReviewObservation& observation);
JsonNode to_node(const NetDecision& decision);
JsonNode to_node(const FieldDecision& decision);

// The two documents the user hands the refactor, with their schema words; a review's selection
// is left out when absent.
JsonNode naming_review_node(std::string_view compiled_view_file,
                            const std::optional<design::internal::compiled_view::SourceSelection>& selection,
                            const std::vector<design::internal::compiled_view::NetExplanation>& explanations,
                            const std::vector<ReviewObservation>& observations);
JsonNode rename_proposal_node(std::string_view review_file, const std::vector<NetDecision>& net_decisions,
                              const std::vector<FieldDecision>& field_decisions);

template <class T>
JsonNode list_of(const std::vector<T>& rows) {
  std::vector<JsonNode> items;
  items.reserve(rows.size());
  for (const T& row : rows) items.push_back(to_node(row));
  return list_node(std::move(items));
}

}  // namespace norvex::review_documents::testing
