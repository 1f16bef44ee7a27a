#pragma once

// The front door of the compiled design and its views, for the libraries above design.
//
// Takes: what the compile (compile.hpp) or the preparation (prepared.hpp) made, or a view's JSON
// read back. Gives:
// - the `CompiledDesign` model and its rows, the headline counts and which components the
//   listing products leave out (model.hpp, included), with `summarize_compiled_design_model`
//   (products.hpp, included);
// - the structural graph and the compiled view (`CompiledViewC0`, admitted as a
//   `ValidatedCompiledView`) of compilation.hpp, included, with the rows they are made of
//   (json_rows.hpp); the view's text (`render_compiled_view_c0_json`, `parse_compiled_view_c0_json`)
//   and the terminals of a graph's nets in every instance (`collect_instantiated_net_terminals`);
// - the queries over views (`QueryIndexes`, whose indexes only the queries see): `explain_net`,
//   `explain_field`, `select_source`, with the rows they answer in.
// What it gives beyond its included doors is defined or declared here, and this door includes
// nothing of design's stages but the limits and errors it names, so the stages that build the
// view's text or answer its queries include it; what only they read of one another stays in their
// own headers.
// A new query goes beside these, answering in rows of its own; a new view of the compiled design
// goes with the view it derives from.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/special_members.hpp"
#include "design/budgets.hpp"
#include "design/compilation.hpp"
#include "design/errors.hpp"
#include "design/json_documents.hpp"
#include "design/json_rows.hpp"
#include "design/model.hpp"
#include "design/products.hpp"

// ---- The compiled view's text, and the budget of a query's derived rows

namespace norvex::design::internal::compilation {

// The derived rows of one query: every list of the query counts against one limit.
struct DerivedRelationshipBudget {
  std::uint64_t count = 0;
  std::uint64_t limit = 0;
  // Adds n (saturating); past the limit the "collection_limit" error at "/query". The count
  // stays raised either way.
  compile_errors::GraphContractResult<void> charge(std::uint64_t n = 1);
};

// The compact JSON text of a row, which is equal for two rows exactly when they are equal.
template <class Row>
std::string row_key_text(const Row& row) {
  auto buffer = json_output::JsonByteVec::growable();
  write_json(buffer, row);
  return buffer.take();
}

// A view the program built, admitted: rendered under the input byte ceiling and re-read
// strictly, then the view's structural graph through its gate and the view's own validation.
compile_errors::GraphContractResult<ValidatedCompiledView> render_compiled_view_c0_json(
    CompiledViewC0 view, const project::ContractLimits& limits);

// The same admission for a view built over `proved`, a structural graph admitted under the same
// `limits`: when the view's definitions and root are those of `proved` and the view has no gaps
// or the same, `proved` is the view's structural graph (it answers the gate as the view's own
// would); otherwise the view's graph goes through the gate.
compile_errors::GraphContractResult<ValidatedCompiledView> render_compiled_view_c0_json(
    CompiledViewC0 view, compiled_graph::IndexedStructuralGraph proved, const project::ContractLimits& limits);

// A view read from a document, admitted by the same checks.
compile_errors::GraphContractResult<ValidatedCompiledView> parse_compiled_view_c0_json(
    std::string_view bytes, const project::ContractLimits& limits);

}  // namespace norvex::design::internal::compilation

// ---- The terminals of a structural graph's nets

namespace norvex::design::internal::compiled_graph {

// A terminal reached by a net: the composite instances walked from the starting definition
// (outermost first; empty for a terminal of that definition) and the terminal's id.
struct InstantiatedTerminal {
  std::vector<std::string> instance_path;
  std::string terminal_ref;
  auto operator<=>(const InstantiatedTerminal&) const = default;
  bool operator==(const InstantiatedTerminal&) const = default;
};

// Every terminal one net reaches through its child nets, once per instance path, ordered by
// path (a prefix first) and then by terminal id. A child net met through two paths is walked
// once per path.
compile_errors::GraphContractResult<std::vector<InstantiatedTerminal>> collect_instantiated_net_terminals(
    const IndexedStructuralGraph& graph, std::string_view definition_id, std::string_view net_id);

}  // namespace norvex::design::internal::compiled_graph

// ---- The queries and the rows they answer in

// What the queries over an admitted compiled view answer with: the explanation of a net, of an
// authored field and of a System link, and the selection of one source object. Every row is a
// plain value; two rows are equal when every member is.

namespace norvex::design::internal::compiled_view {

// ---- Authored fields

struct FieldKey {
  std::string definition_ref;
  json_output::SchematicSourceKey source_key;
  json_output::SourceFieldName field = json_output::SourceFieldName::Name;
  bool operator==(const FieldKey&) const = default;
};

// One context of a field at one instantiated net occurrence.
struct FieldImpact {
  json_output::NetOccurrence target;
  std::string project_path;
  std::optional<std::string> name;
  std::optional<std::string> page_ref;
  std::string physical_document_key;
  std::string effective_value;
  bool removed = false;
  bool operator==(const FieldImpact&) const = default;
};

struct FieldExplanation {
  FieldKey key;
  std::string project_path;
  std::string raw_value;
  std::vector<FieldImpact> impacts;
  bool operator==(const FieldExplanation&) const = default;
};

// The members of a field's key and of its explanation in their JSON order, for the texts that
// name them and for the explanations read back.
constexpr auto describe(json_output::RowOf<FieldKey>) {
  using R = FieldKey;
  using namespace json_output;
  return row_fields("FieldKey", field("definition_ref", &R::definition_ref), field("source_key", &R::source_key),
                    field("field", &R::field));
}
constexpr auto describe(json_output::RowOf<FieldImpact>) {
  using R = FieldImpact;
  using namespace json_output;
  return row_fields("FieldImpact", field("target", &R::target), field("project_path", &R::project_path),
                    nullable("name", &R::name, "NullableText"), nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    field("physical_document_key", &R::physical_document_key),
                    field("effective_value", &R::effective_value), field("removed", &R::removed));
}
constexpr auto describe(json_output::RowOf<FieldExplanation>) {
  using R = FieldExplanation;
  using namespace json_output;
  return row_fields("FieldExplanation", field("key", &R::key), field("project_path", &R::project_path),
                    field("raw_value", &R::raw_value), field("impacts", &R::impacts));
}

// ---- Nets of board designs

struct NetNamingSummary {
  bool auto_named = false;
  std::vector<std::string> aliases;
  std::optional<std::string> original_name;
  std::optional<std::string> override_name;
  json_output::NamingOrigin origin;
  bool operator==(const NetNamingSummary&) const = default;
};

struct ChildNetSummary {
  json_output::NetOccurrence target;
  std::string project_path;
  std::optional<std::string> name;
  NetNamingSummary naming;
  bool naming_complete = true;
  bool operator==(const ChildNetSummary&) const = default;
};

// ---- Bindings placed at an instance path

struct ExactNetOccurrence {
  json_output::NetOccurrence target;
  bool operator==(const ExactNetOccurrence&) const = default;
};
struct TerminalOccurrence {
  std::vector<std::string> instance_path;
  std::string terminal_ref;
  bool operator==(const TerminalOccurrence&) const = default;
};
struct ExactTerminalOccurrence {
  TerminalOccurrence target;
  bool operator==(const ExactTerminalOccurrence&) const = default;
};
using QueryNetBinding =
    std::variant<ExactNetOccurrence, json_output::Unresolved, json_output::Ambiguous, json_output::NotApplicable>;
using QueryTerminalBinding =
    std::variant<ExactTerminalOccurrence, json_output::Unresolved, json_output::Ambiguous, json_output::NotApplicable>;

// ---- System links

struct EndpointExplanation {
  json_output::SourceOccurrence source;
  std::optional<std::string> module;
  std::optional<std::string> connector;
  std::optional<std::string> pin_number;
  std::optional<std::string> pin_name;
  std::optional<std::string> snapshot_name;
  std::optional<std::string> resolved_snapshot_name;
  QueryTerminalBinding child_binding;
  QueryNetBinding system_net_binding;
  std::optional<ChildNetSummary> child_net;
  bool operator==(const EndpointExplanation&) const = default;
};

struct PresentEndpointExplanation {
  EndpointExplanation endpoint;
  bool operator==(const PresentEndpointExplanation&) const = default;
};
using ExplainedLinkEndpoint = std::variant<PresentEndpointExplanation, json_output::NoPinEndpoint,
                                           json_output::UnresolvedEndpoint, json_output::AmbiguousEndpoint>;

struct LinkExplanation {
  json_output::SourceOccurrence source;
  json_output::SourceOccurrence connection_source;
  std::optional<std::string> connection_designator;
  std::optional<std::string> defined_name;
  std::optional<std::string> derived_name;
  std::optional<std::string> effective_name;
  std::vector<ExplainedLinkEndpoint> endpoints;
  QueryNetBinding system_net_binding;
  bool operator==(const LinkExplanation&) const = default;
};

// ---- Query results

// The members of the explained rows in their JSON order, for the explanations read back.
constexpr auto describe(json_output::RowOf<NetNamingSummary>) {
  using R = NetNamingSummary;
  using namespace json_output;
  return row_fields("NetNamingSummary", field("auto_named", &R::auto_named), field("aliases", &R::aliases),
                    nullable("original_name", &R::original_name, "NullableText"),
                    nullable("override_name", &R::override_name, "NullableText"), field("origin", &R::origin));
}
constexpr auto describe(json_output::RowOf<ChildNetSummary>) {
  using R = ChildNetSummary;
  using namespace json_output;
  return row_fields("ChildNetSummary", field("target", &R::target), field("project_path", &R::project_path),
                    nullable("name", &R::name, "NullableText"), field("naming", &R::naming),
                    field("naming_complete", &R::naming_complete));
}
constexpr auto describe(json_output::RowOf<ExactNetOccurrence>) {
  using namespace json_output;
  return row_fields("ExactQueryNet", constant("status", "exact"), field("target", &ExactNetOccurrence::target));
}
constexpr auto describe(json_output::RowOf<TerminalOccurrence>) {
  using R = TerminalOccurrence;
  using namespace json_output;
  return row_fields("TerminalOccurrence", field("instance_path", &R::instance_path),
                    field("terminal_ref", &R::terminal_ref));
}
constexpr auto describe(json_output::RowOf<ExactTerminalOccurrence>) {
  using namespace json_output;
  return row_fields("ExactQueryTerminal", constant("status", "exact"),
                    field("target", &ExactTerminalOccurrence::target));
}
constexpr auto describe(json_output::RowOf<EndpointExplanation>) {
  using R = EndpointExplanation;
  using namespace json_output;
  return row_fields("EndpointExplanation", field("source", &R::source), nullable("module", &R::module, "NullableText"),
                    nullable("connector", &R::connector, "NullableText"),
                    nullable("pin_number", &R::pin_number, "NullableText"),
                    nullable("pin_name", &R::pin_name, "NullableText"),
                    nullable("snapshot_name", &R::snapshot_name, "NullableText"),
                    nullable("resolved_snapshot_name", &R::resolved_snapshot_name, "NullableText"),
                    field("child_binding", &R::child_binding), field("system_net_binding", &R::system_net_binding),
                    nullable("child_net", &R::child_net, "NullableChildNetSummary"));
}
constexpr auto describe(json_output::RowOf<PresentEndpointExplanation>) {
  using namespace json_output;
  return row_fields("PresentEndpointExplanation", constant("status", "present"),
                    field("endpoint", &PresentEndpointExplanation::endpoint));
}
constexpr auto describe(json_output::RowOf<LinkExplanation>) {
  using R = LinkExplanation;
  using namespace json_output;
  return row_fields("LinkExplanation", field("source", &R::source), field("connection_source", &R::connection_source),
                    nullable("connection_designator", &R::connection_designator, "NullableText"),
                    nullable("defined_name", &R::defined_name, "NullableName"),
                    nullable("derived_name", &R::derived_name, "NullableName"),
                    nullable("effective_name", &R::effective_name, "NullableName"),
                    field("endpoints", &R::endpoints), field("system_net_binding", &R::system_net_binding));
}

struct NetExplanation {
  json_output::NetOccurrence target;
  std::optional<std::string> primary_name;
  std::vector<LinkExplanation> system_links;
  std::vector<ChildNetSummary> design_nets;
  std::vector<FieldExplanation> fields;
  std::vector<json_output::QueryIssue> issues;
  bool operator==(const NetExplanation&) const = default;
};

struct SourceSelection {
  json_output::SourceOccurrence selected;
  std::optional<std::string> page_ref;
  bool expansion_complete = true;
  std::vector<EndpointExplanation> pins;
  std::vector<LinkExplanation> links;
  std::vector<FieldExplanation> fields;
  std::vector<json_output::NetOccurrence> nets;
  std::vector<json_output::QueryIssue> issues;
  bool operator==(const SourceSelection&) const = default;
};

// The two answers as documents of their own, read back from a review: each names its schema first.
inline constexpr std::string_view kNetExplanationC0Schema = "norvex_tembly.net_explanation.c0";
inline constexpr std::string_view kSourceSelectionC0Schema = "norvex_tembly.source_selection.c0";

constexpr auto describe(json_output::RowOf<NetExplanation>) {
  using R = NetExplanation;
  using namespace json_output;
  return row_fields("NetExplanationC0", constant("schema", kNetExplanationC0Schema), field("target", &R::target),
                    nullable("primary_name", &R::primary_name, "NullableText"),
                    field("system_links", &R::system_links), field("design_nets", &R::design_nets),
                    field("fields", &R::fields), field("issues", &R::issues));
}
constexpr auto describe(json_output::RowOf<SourceSelection>) {
  using R = SourceSelection;
  using namespace json_output;
  return row_fields("SourceSelectionC0", constant("schema", kSourceSelectionC0Schema), field("selected", &R::selected),
                    nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    field("expansion_complete", &R::expansion_complete), field("pins", &R::pins),
                    field("links", &R::links), field("fields", &R::fields), field("nets", &R::nets),
                    field("issues", &R::issues));
}

}  // namespace norvex::design::internal::compiled_view

// The look-ups one query makes into the sources of the definitions it reaches, answered from
// indexes built the first time a definition is reached and kept for the rest of the query
// (internal/compiled_view/queries/query_index_rows.hpp holds them, for the queries that read
// them).

namespace norvex::design::internal::compiled_view {

struct QueryDesignIndex;
struct QuerySystemIndex;

// Per-definition indexes of one query, built on first use.
class QueryIndexes {
 public:
  // Made and destroyed in query_indexes.cpp, where the indexes are complete.
  explicit QueryIndexes(const compilation::ValidatedCompiledView& view);
  NORVEX_DECLARE_MOVE_ONLY(QueryIndexes);

  const QueryDesignIndex& design(std::size_t definition);
  const QuerySystemIndex& system(std::size_t definition);

 private:
  const compilation::ValidatedCompiledView* view_;
  std::vector<std::unique_ptr<QueryDesignIndex>> design_;
  std::vector<std::unique_ptr<QuerySystemIndex>> system_;
};

}  // namespace norvex::design::internal::compiled_view

// What one net occurrence of an admitted compiled view is and where its name comes from: its
// name in its own definition, the System links bound to the nets it reaches, every board-design
// net it reaches with that net's naming facts, the authored fields on those nets with their
// impacts, and the issues met on the way. The same view and target always give the same rows in
// the same order; everything derived counts against one max_endpoints budget.

namespace norvex::design::internal::compiled_view {

compile_errors::GraphContractResult<NetExplanation> explain_net(const compilation::ValidatedCompiledView& view,
                                                                const json_output::NetOccurrence& target);

// The same, with the per-definition indexes of `indexes` (built over `view`) kept between
// queries, so that explaining many nets of one view builds each index once.
compile_errors::GraphContractResult<NetExplanation> explain_net(const compilation::ValidatedCompiledView& view,
                                                                QueryIndexes& indexes,
                                                                const json_output::NetOccurrence& target);

// Every impact costs one against the caller's budget, a duplicate too.
compile_errors::GraphContractResult<std::vector<FieldImpact>> explain_field(
    const compilation::ValidatedCompiledView& view, QueryIndexes& indexes, const FieldKey& key,
    compilation::DerivedRelationshipBudget& budget);
compile_errors::GraphContractResult<std::vector<FieldImpact>> explain_field(
    const compilation::ValidatedCompiledView& view, const FieldKey& key, compilation::DerivedRelationshipBudget& budget);

// What one source object touches, at one instance path of an admitted compiled view: the
// authored fields of a schematic record, the System pins and links of a System object (and,
// for an item of a System drawing, of the logical objects behind it), every net occurrence
// reached and the issues met. Every derived row counts against the caller's budget.
compile_errors::GraphContractResult<SourceSelection> select_source(const compilation::ValidatedCompiledView& view,
                                                                   const json_output::CompiledSourceKey& key,
                                                                   std::span<const std::string> instance_path,
                                                                   const std::optional<std::string>& page_ref,
                                                                   compilation::DerivedRelationshipBudget& budget);

// The same, with the per-definition indexes of `indexes` (built over `view`) kept between
// queries, so that selecting many sources of one view builds each index once.
compile_errors::GraphContractResult<SourceSelection> select_source(const compilation::ValidatedCompiledView& view,
                                                                   QueryIndexes& indexes,
                                                                   const json_output::CompiledSourceKey& key,
                                                                   std::span<const std::string> instance_path,
                                                                   const std::optional<std::string>& page_ref,
                                                                   compilation::DerivedRelationshipBudget& budget);

}  // namespace norvex::design::internal::compiled_view

namespace norvex::design {

using internal::compilation::DerivedRelationshipBudget;
using internal::compilation::parse_compiled_view_c0_json;
using internal::compilation::render_compiled_view_c0_json;
using internal::compilation::row_key_text;
using internal::compiled_graph::collect_instantiated_net_terminals;
using internal::compiled_view::ChildNetSummary;
using internal::compiled_view::explain_field;
using internal::compiled_view::explain_net;
using internal::compiled_view::ExplainedLinkEndpoint;
using internal::compiled_view::FieldExplanation;
using internal::compiled_view::FieldImpact;
using internal::compiled_view::FieldKey;
using internal::compiled_view::kNetExplanationC0Schema;
using internal::compiled_view::kSourceSelectionC0Schema;
using internal::compiled_view::LinkExplanation;
using internal::compiled_view::NetExplanation;
using internal::compiled_view::PresentEndpointExplanation;
using internal::compiled_view::QueryIndexes;
using internal::compiled_view::QueryNetBinding;
using internal::compiled_view::QueryTerminalBinding;
using internal::compiled_view::select_source;
using internal::compiled_view::SourceSelection;

}  // namespace norvex::design
