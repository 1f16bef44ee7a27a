/*
 * Turns the rows of review documents into JSON trees and writes those trees as text in several
 * layouts, so that tests can give the readers one value in different shapes. Each conversion
 * builds a record member by member and calls the conversions of the rows nested in it; a value
 * with alternative forms goes to the conversion of the form it holds. The tree remembers the
 * declared order, which members are given and which one is the tag. The layout matters only at
 * writing, so one tree serves for all of them.
 */
#include "review_documents/review_documents_test_support.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "core/json_writer.hpp"
#include "core/stable_hash.hpp"
#include "design/json_rows.hpp"

namespace norvex::review_documents::testing {

namespace {

namespace jo = design::internal::json_output;
namespace cv = design::internal::compiled_view;

// Relies on a default node being of the null kind.
JsonNode null_node() { return JsonNode{}; }
JsonNode bool_node(bool value) {
  JsonNode n;
  n.kind = JsonNode::Kind::Bool;
  n.flag = value;
  return n;
}
JsonNode integer_node(std::int64_t value) {
  JsonNode n;
  n.kind = JsonNode::Kind::Integer;
  n.integer = value;
  return n;
}
JsonNode text_node(std::string_view value) {
  JsonNode n;
  n.kind = JsonNode::Kind::Text;
  n.text = std::string(value);
  return n;
}
// Gives an explicit null for a missing text, so the member still appears in the output. Members
// that may be absent altogether go through RecordNode's optional functions instead.
JsonNode nullable_node(const std::optional<std::string>& value) { return value ? text_node(*value) : null_node(); }
JsonNode texts_node(const std::vector<std::string>& values) {
  std::vector<JsonNode> items;
  for (const auto& v : values) items.push_back(text_node(v));
  return list_node(std::move(items));
}

}  // namespace

// The forms inside the records, declared before any writer that visits them.
JsonNode to_node(const jo::SystemSourceKey& key);
JsonNode to_node(const jo::SystemDrawingSourceKey& key);
JsonNode to_node(const jo::Unresolved& s);
JsonNode to_node(const jo::Ambiguous& s);
JsonNode to_node(const jo::NotApplicable& s);
JsonNode to_node(const cv::ExactNetOccurrence& s);
JsonNode to_node(const cv::ExactTerminalOccurrence& s);
JsonNode to_node(const jo::LocalWinningField& field);
JsonNode to_node(const jo::KnownNamingOrigin& origin);
JsonNode to_node(const jo::UnavailableNamingOrigin& origin);
JsonNode to_node(const cv::NetNamingSummary& naming);
JsonNode to_node(const cv::PresentEndpointExplanation& e);
JsonNode to_node(const jo::NoPinEndpoint&);
JsonNode to_node(const jo::UnresolvedEndpoint& e);
JsonNode to_node(const jo::AmbiguousEndpoint& e);

namespace {

// The conversion called here depends on a template parameter. Such a call finds functions declared
// before this point, or those in the namespaces of the argument's own type, and the rows live in
// other namespaces than the conversions. A new alternative therefore needs its conversion declared
// above, even if it is defined further down.
template <class... Forms>
JsonNode variant_node(const std::variant<Forms...>& value) {
  return std::visit([](const auto& form) { return to_node(form); }, value);
}

// A record built member by member in declaration order.
class RecordNode {
 public:
  RecordNode& tag(std::string_view name, std::string_view word) {
    // The index is taken before the member is added, so it is the position the tag is about to
    // get: 0 when the tag comes first.
    node_.tag = node_.names.size();
    return add(name, text_node(word));
  }
  // Names, items and given flags grow together, so one index finds all three for a member. A null
  // value added here counts as given and is written out.
  RecordNode& add(std::string_view name, JsonNode value) {
    node_.names.push_back(name);
    node_.items.push_back(std::move(value));
    node_.given.push_back(true);
    return *this;
  }
  // A member that may be left out: given only with a value.
  template <class T>
  RecordNode& optional(std::string_view name, const std::optional<T>& value) {
    // A missing value still takes its place in the record, as a null marked as not given. The
    // writer needs that gap to tell whether the array form is possible. The flag is changed after
    // the add because the add has just pushed it as true.
    add(name, value ? to_node(*value) : null_node());
    node_.given.back() = value.has_value();
    return *this;
  }
  RecordNode& optional_text(std::string_view name, const std::optional<std::string>& value) {
    add(name, nullable_node(value));
    node_.given.back() = value.has_value();
    return *this;
  }
  // Moves the node out, so this must be the last call on a builder.
  JsonNode take() {
    node_.kind = JsonNode::Kind::Record;
    return std::move(node_);
  }

 private:
  JsonNode node_;
};

// Both locator forms have four members in the same order: the tag, the owner's key, the record
// kind and then the one member that sets them apart, a unique id or a source ordinal. The tag word
// and that last member must be chosen by the same test, or a reader would look for the wrong
// member.
JsonNode locator_node(const jo::OwnedSourceLocator& locator) {
  return std::visit(
      [](const auto& form) {
        using Form = std::decay_t<decltype(form)>;
        RecordNode r;
        if constexpr (std::is_same_v<Form, jo::PersistedUidLocator>) {
          r.tag("kind", "persisted_uid");
        } else {
          r.tag("kind", "source_ordinal");
        }
        r.add("owner_source_key", nullable_node(form.owner_source_key))
            .add("record_kind", text_node(jo::schematic_object_kind_name(form.record_kind)));
        if constexpr (std::is_same_v<Form, jo::PersistedUidLocator>) {
          r.add("unique_id", text_node(form.unique_id));
        } else {
          r.add("source_ordinal", integer_node(form.source_ordinal));
        }
        return r.take();
      },
      locator);
}

}  // namespace

JsonNode to_node(const jo::SystemSourceKey& key) {
  std::vector<JsonNode> path;
  for (std::int32_t step : key.owner_path) path.push_back(integer_node(step));
  return RecordNode()
      .tag("kind", "system")
      .add("document_path", text_node(key.document_path))
      .add("object_kind", text_node(jo::enum_name(key.object_kind, jo::kSystemObjectKindNames)))
      .add("owner_path", list_node(std::move(path)))
      .take();
}

JsonNode to_node(const jo::SystemDrawingSourceKey& key) {
  return RecordNode()
      .tag("kind", "system_drawing")
      .add("document_path", text_node(key.document_path))
      .add("page_member", text_node(key.page_member))
      .add("item_id", integer_node(key.item_id))
      .take();
}

// Four forms share this shape of a status word and a reason: unresolved, ambiguous, not applicable
// and unavailable. Only the word tells them apart in the text.
JsonNode status_reason(std::string_view status, const std::string& reason) {
  return RecordNode().tag("status", status).add("reason", text_node(reason)).take();
}
JsonNode to_node(const jo::Unresolved& s) { return status_reason("unresolved", s.reason); }
JsonNode to_node(const jo::Ambiguous& s) { return status_reason("ambiguous", s.reason); }
JsonNode to_node(const jo::NotApplicable& s) { return status_reason("not_applicable", s.reason); }
JsonNode to_node(const cv::ExactNetOccurrence& s) {
  return RecordNode().tag("status", "exact").add("target", to_node(s.target)).take();
}
JsonNode to_node(const cv::ExactTerminalOccurrence& s) {
  // The terminal's occurrence is built in place, as there is no separate conversion for it here.
  JsonNode target = RecordNode()
                        .add("instance_path", texts_node(s.target.instance_path))
                        .add("terminal_ref", text_node(s.target.terminal_ref))
                        .take();
  return RecordNode().tag("status", "exact").add("target", std::move(target)).take();
}

JsonNode to_node(const jo::LocalWinningField& field) {
  return RecordNode()
      .add("source_key", to_node(field.source_key))
      .add("field", text_node(jo::enum_name(field.field, jo::kSourceFieldNames)))
      .take();
}
// The winning field is the last member, so leaving it out only shortens the array form: ["known",
// kind] remains possible.
JsonNode to_node(const jo::KnownNamingOrigin& origin) {
  return RecordNode()
      .tag("status", "known")
      .add("kind", text_node(jo::enum_name(origin.kind, jo::kNamingOriginKindNames)))
      .optional("winning_field", origin.winning_field)
      .take();
}
JsonNode to_node(const jo::UnavailableNamingOrigin& origin) { return status_reason("unavailable", origin.reason); }

JsonNode to_node(const cv::NetNamingSummary& naming) {
  return RecordNode()
      .add("auto_named", bool_node(naming.auto_named))
      .add("aliases", texts_node(naming.aliases))
      .add("original_name", nullable_node(naming.original_name))
      .add("override_name", nullable_node(naming.override_name))
      .add("origin", variant_node(naming.origin))
      .take();
}

JsonNode to_node(const cv::FieldImpact& impact) {
  return RecordNode()
      .add("target", to_node(impact.target))
      .add("project_path", text_node(impact.project_path))
      .add("name", nullable_node(impact.name))
      .add("page_ref", nullable_node(impact.page_ref))
      .add("physical_document_key", text_node(impact.physical_document_key))
      .add("effective_value", text_node(impact.effective_value))
      .add("removed", bool_node(impact.removed))
      .take();
}

JsonNode to_node(const cv::PresentEndpointExplanation& e) {
  return RecordNode().tag("status", "present").add("endpoint", to_node(e.endpoint)).take();
}
// The tag is the whole record, giving {"status":"no_pin"} as an object and ["no_pin"] as an array.
JsonNode to_node(const jo::NoPinEndpoint&) { return RecordNode().tag("status", "no_pin").take(); }
// The pin id may be unknown here and is then written as null, whereas the ambiguous form below
// always has one.
JsonNode to_node(const jo::UnresolvedEndpoint& e) {
  return RecordNode()
      .tag("status", "unresolved")
      .add("source_pin_id", e.source_pin_id ? integer_node(*e.source_pin_id) : null_node())
      .add("reason", text_node(e.reason))
      .take();
}
JsonNode to_node(const jo::AmbiguousEndpoint& e) {
  return RecordNode()
      .tag("status", "ambiguous")
      .add("source_pin_id", integer_node(e.source_pin_id))
      .add("reason", text_node(e.reason))
      .take();
}

JsonNode to_node(const cv::ExplainedLinkEndpoint& endpoint) { return variant_node(endpoint); }

namespace {

// A fixed sequence of shuffles, so that every run writes the same text.
class Shuffler {
 public:
  // The bound must be above zero, because the remainder is taken by it. The result lies between 0
  // and n - 1.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(core::split_mix_next(state_) % n); }

 private:
  std::uint64_t state_ = 0;
};

void write_text(std::string_view text, std::string& out) {
  core::JsonStringSink sink(out);
  core::write_json_string(sink, text);
}

// An array identifies members by position alone, so a member may be left out only if everything
// after it is left out too. Flags of given, given, left out allow the array form; given, left out,
// given do not, since the third member would be read as the second. A record with every member
// given always passes.
bool allows_array_form(const JsonNode& record) {
  const auto first_left_out = std::find(record.given.begin(), record.given.end(), false);
  return std::find(first_left_out, record.given.end(), true) == record.given.end();
}

// Writes a node and everything below it. The same shuffler is handed down by reference, so nested
// records continue one sequence of draws instead of each starting it again.
void write_node_with(const JsonNode& node, RecordLayout layout, Shuffler& shuffler, std::string& out) {
  switch (node.kind) {
    case JsonNode::Kind::Null: out += "null"; return;
    case JsonNode::Kind::Bool: out += node.flag ? "true" : "false"; return;
    case JsonNode::Kind::Integer: out += std::to_string(node.integer); return;
    case JsonNode::Kind::Text: write_text(node.text, out); return;
    case JsonNode::Kind::List:
      out += '[';
      for (std::size_t i = 0; i < node.items.size(); ++i) {
        if (i > 0) out += ',';
        write_node_with(node.items[i], layout, shuffler, out);
      }
      out += ']';
      return;
    case JsonNode::Kind::Record: break;
  }
  // A record that cannot be an array falls through to the object form below. The choice is made
  // for each record separately, so an object may contain arrays and the other way round.
  if (layout == RecordLayout::Array && allows_array_form(node)) {
    out += '[';
    bool first = true;
    for (std::size_t i = 0; i < node.items.size(); ++i) {
      // Stopping at the first gap loses nothing, as the check above has shown that no given member
      // follows it.
      if (!node.given[i]) break;
      if (!first) out += ',';
      first = false;
      write_node_with(node.items[i], layout, shuffler, out);
    }
    out += ']';
    return;
  }
  // Collects the indexes of the members to write, leaving out those not given. For tags last, the
  // tag is held back and appended afterwards: indexes 0, 1, 2 with the tag at 0 become 1, 2, 0.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < node.items.size(); ++i) {
    if (node.given[i] && !(layout == RecordLayout::TagsLast && i == node.tag)) order.push_back(i);
  }
  // A record without a tag is expected to hold an index beyond its items, and then nothing is
  // appended.
  if (layout == RecordLayout::TagsLast && node.tag < node.items.size()) order.push_back(node.tag);
  if (layout == RecordLayout::Shuffled) {
    // A Fisher-Yates shuffle from the end: each place is exchanged with one at or before it.
    // Records with fewer than two members make no draws.
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[shuffler.below(i)]);
  }
  out += '{';
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0) out += ',';
    write_text(node.names[order[k]], out);
    out += ':';
    write_node_with(node.items[order[k]], layout, shuffler, out);
  }
  out += '}';
}

}  // namespace

const char* layout_name(RecordLayout layout) {
  switch (layout) {
    case RecordLayout::Declared: return "declared";
    case RecordLayout::Shuffled: return "shuffled";
    case RecordLayout::Array: return "array";
    case RecordLayout::TagsLast: return "tags last";
  }
  // Reached only by a value that is none of the enumerators; it keeps the function from ending
  // without a result.
  return "";
}

void write_node(const JsonNode& node, RecordLayout layout, std::string& out) {
  // A new shuffler for each call makes the text depend only on the node and the layout, not on
  // what was written before.
  Shuffler shuffler;
  write_node_with(node, layout, shuffler, out);
}

std::string node_text(const JsonNode& node, RecordLayout layout) {
  std::string out;
  write_node(node, layout, out);
  return out;
}

JsonNode list_node(std::vector<JsonNode> items) {
  JsonNode n;
  n.kind = JsonNode::Kind::List;
  n.items = std::move(items);
  return n;
}

JsonNode to_node(const jo::SchematicSourceKey& key) {
  return RecordNode()
      .tag("kind", "schematic")
      .add("document_path", text_node(key.document_path))
      .add("locator", locator_node(key.locator))
      .take();
}

JsonNode to_node(const jo::CompiledSourceKey& key) { return variant_node(key); }

JsonNode to_node(const jo::NetOccurrence& occurrence) {
  return RecordNode()
      .add("instance_path", texts_node(occurrence.instance_path))
      .add("net_ref", text_node(occurrence.net_ref))
      .take();
}

JsonNode to_node(const jo::SourceOccurrence& occurrence) {
  return RecordNode()
      .add("instance_path", texts_node(occurrence.instance_path))
      .add("source_key", to_node(occurrence.source_key))
      .take();
}

// The reason is always given and comes after three members that may be absent. If any of them is
// missing, the issue is written as an object even in the array layout; only an issue with source,
// target and page reference can become an array of four.
JsonNode to_node(const jo::QueryIssue& issue) {
  return RecordNode()
      .optional("source", issue.source)
      .optional("target", issue.target)
      .optional_text("page_ref", issue.page_ref)
      .add("reason", text_node(issue.reason))
      .take();
}

JsonNode to_node(const cv::FieldKey& key) {
  return RecordNode()
      .add("definition_ref", text_node(key.definition_ref))
      .add("source_key", to_node(key.source_key))
      .add("field", text_node(jo::enum_name(key.field, jo::kSourceFieldNames)))
      .take();
}

JsonNode to_node(const cv::FieldExplanation& field) {
  return RecordNode()
      .add("key", to_node(field.key))
      .add("project_path", text_node(field.project_path))
      .add("raw_value", text_node(field.raw_value))
      .add("impacts", list_of(field.impacts))
      .take();
}

JsonNode to_node(const cv::ChildNetSummary& summary) {
  return RecordNode()
      .add("target", to_node(summary.target))
      .add("project_path", text_node(summary.project_path))
      .add("name", nullable_node(summary.name))
      .add("naming", to_node(summary.naming))
      .add("naming_complete", bool_node(summary.naming_complete))
      .take();
}

// Every absent value is written as null rather than left out, including the child net, so an
// endpoint always has its ten members and can take the array form.
JsonNode to_node(const cv::EndpointExplanation& e) {
  return RecordNode()
      .add("source", to_node(e.source))
      .add("module", nullable_node(e.module))
      .add("connector", nullable_node(e.connector))
      .add("pin_number", nullable_node(e.pin_number))
      .add("pin_name", nullable_node(e.pin_name))
      .add("snapshot_name", nullable_node(e.snapshot_name))
      .add("resolved_snapshot_name", nullable_node(e.resolved_snapshot_name))
      .add("child_binding", variant_node(e.child_binding))
      .add("system_net_binding", variant_node(e.system_net_binding))
      .add("child_net", e.child_net ? to_node(*e.child_net) : null_node())
      .take();
}

JsonNode to_node(const cv::LinkExplanation& link) {
  return RecordNode()
      .add("source", to_node(link.source))
      .add("connection_source", to_node(link.connection_source))
      .add("connection_designator", nullable_node(link.connection_designator))
      .add("defined_name", nullable_node(link.defined_name))
      .add("derived_name", nullable_node(link.derived_name))
      .add("effective_name", nullable_node(link.effective_name))
      .add("endpoints", list_of(link.endpoints))
      .add("system_net_binding", variant_node(link.system_net_binding))
      .take();
}

// The schema word is marked as the tag, so the tags-last layout moves it behind all the lists and
// a reader meets the content before it learns the schema.
JsonNode to_node(const cv::NetExplanation& explanation) {
  return RecordNode()
      .tag("schema", cv::kNetExplanationC0Schema)
      .add("target", to_node(explanation.target))
      .add("primary_name", nullable_node(explanation.primary_name))
      .add("system_links", list_of(explanation.system_links))
      .add("design_nets", list_of(explanation.design_nets))
      .add("fields", list_of(explanation.fields))
      .add("issues", list_of(explanation.issues))
      .take();
}

JsonNode to_node(const cv::SourceSelection& selection) {
  return RecordNode()
      .tag("schema", cv::kSourceSelectionC0Schema)
      .add("selected", to_node(selection.selected))
      .add("page_ref", nullable_node(selection.page_ref))
      .add("expansion_complete", bool_node(selection.expansion_complete))
      .add("pins", list_of(selection.pins))
      .add("links", list_of(selection.links))
      .add("fields", list_of(selection.fields))
      .add("nets", list_of(selection.nets))
      .add("issues", list_of(selection.issues))
      .take();
}

JsonNode to_node(const ReviewObservation& observation) {
  // The code's number is used as an index into the table of names, so the table must follow the
  // order of the enumerators. As with query issues, the reason stands last, and one missing
  // optional member rules out the array form.
  return RecordNode()
      .add("code", text_node(kObservationCodeNames[static_cast<std::size_t>(observation.code)]))
      .optional("target", observation.target)
      .optional("field", observation.field)
      .optional("source", observation.source)
      .add("reason", text_node(observation.reason))
      .take();
}

// A missing new name is written as null, since the reader requires the member to be present.
JsonNode to_node(const NetDecision& decision) {
  return RecordNode().add("target", to_node(decision.target)).add("new_name", nullable_node(decision.new_name)).take();
}

JsonNode to_node(const FieldDecision& decision) {
  return RecordNode()
      .add("key", to_node(decision.key))
      .add("action", text_node(kFieldDecisionActionNames[static_cast<std::size_t>(decision.action)]))
      .add("new_value", nullable_node(decision.new_value))
      .take();
}

JsonNode naming_review_node(std::string_view compiled_view_file, const std::optional<cv::SourceSelection>& selection,
                            const std::vector<cv::NetExplanation>& explanations,
                            const std::vector<ReviewObservation>& observations) {
  // Without a selection there is a gap before the explanations, so the review itself is written as
  // an object in every layout. The records in its lists can still be arrays.
  return RecordNode()
      .tag("schema", kNamingReviewA0Schema)
      .add("compiled_view_file", text_node(compiled_view_file))
      .optional("selection", selection)
      .add("explanations", list_of(explanations))
      .add("observations", list_of(observations))
      .take();
}

JsonNode rename_proposal_node(std::string_view review_file, const std::vector<NetDecision>& net_decisions,
                              const std::vector<FieldDecision>& field_decisions) {
  // All four members are always given, so a proposal, unlike a review without a selection, takes
  // the array form whenever that layout is asked for. Empty decision lists are written as [].
  return RecordNode()
      .tag("schema", kRenameProposalA0Schema)
      .add("review_file", text_node(review_file))
      .add("net_decisions", list_of(net_decisions))
      .add("field_decisions", list_of(field_decisions))
      .take();
}

}  // namespace norvex::review_documents::testing
