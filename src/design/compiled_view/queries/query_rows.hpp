/*
 * Holds the result rows of the queries as nested value types, each paired with a describe overload
 * that maps JSON names to its members. The smaller rows are built into the larger ones: impacts
 * into field explanations, net summaries into endpoints, endpoints into links, and these into the
 * two top-level answers. Equality takes in every struct member by itself, whereas a describe
 * covers just what it lists, so a new member has to be added there too, at its place in the JSON
 * order.
 */
#pragma once

// What the queries over an admitted compiled view answer with: the explanation of a net, of an
// authored field and of a System link, and the selection of one source object. Every row is a
// plain value; two rows are equal when every member is.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/json_rows.hpp"

namespace norvex::design::compiled_view {

// ---- Authored fields

struct FieldKey {
  // A source key is qualified by its definition: equal source keys under two definitions make two
  // different field keys.
  std::string definition_ref;
  json_output::SchematicSourceKey source_key;
  // Starts as Name, so a key for another field must set it; left alone, it equals the Name key of
  // the same source.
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
  // Removal has its own flag beside effective_value, so test this and do not infer it from an
  // empty value.
  bool removed = false;
  bool operator==(const FieldImpact&) const = default;
};

// The authored text is held once as raw_value, while each impact carries the value in effect at
// its own occurrence. Impacts compare as a sequence, so the same impacts in another order make an
// unequal explanation.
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
  // The using-directive stays inside the function body, so including this header does not bring
  // json_output's names into the enclosing namespace. The bare field is the helper function, and
  // &R::field is the struct's member.
  return row_fields("FieldKey", field("definition_ref", &R::definition_ref), field("source_key", &R::source_key),
                    field("field", &R::field));
}
constexpr auto describe(json_output::RowOf<FieldImpact>) {
  using R = FieldImpact;
  using namespace json_output;
  // Both name and page_ref are optional strings in C++, so the third argument is what tells a
  // nullable text from a nullable identity.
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
  // Order counts in the comparison: the same aliases listed differently make two unequal
  // summaries.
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
  // Starts true, so code that fills the row must clear it when naming facts are lacking.
  bool naming_complete = true;
  bool operator==(const ChildNetSummary&) const = default;
};

// ---- Bindings placed at an instance path

struct ExactNetOccurrence {
  // The wrapper gives an exact net its own alternative in QueryNetBinding, beside the outcomes
  // without one. Its status is a constant in the describe overload and is not stored here.
  json_output::NetOccurrence target;
  bool operator==(const ExactNetOccurrence&) const = default;
};
struct TerminalOccurrence {
  // A terminal_ref alone does not tell placements of one definition apart; the path does. {"I1"}
  // with "ta" and {"I2"} with "ta" are two occurrences.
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
  // A default-constructed variant holds its first alternative, here the exact one with an empty
  // target. A binding that is never assigned therefore reads as exact, so set both bindings
  // explicitly, also when nothing was resolved.
  QueryTerminalBinding child_binding;
  QueryNetBinding system_net_binding;
  // The type does not tie this to either binding, so test it by itself before use.
  std::optional<ChildNetSummary> child_net;
  bool operator==(const EndpointExplanation&) const = default;
};

// Wraps the endpoint for the variant below, where the status "present" marks it among the other
// endpoint outcomes.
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
  // Stored and not computed from the two names above, so code that changes one of those has to set
  // this as well.
  std::optional<std::string> effective_name;
  // Endpoints with no pin, or with an unresolved or ambiguous one, take entries too, so the size
  // is not the number of present pins.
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
  // The first argument names the description and need not match the C++ type. The constant puts
  // "status":"exact" ahead of the target although the struct has no such member.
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
  // The endpoint stays nested under its own key, as in {"status":"present","endpoint":{...}}, and
  // its members are not merged with the status.
  return row_fields("PresentEndpointExplanation", constant("status", "present"),
                    field("endpoint", &PresentEndpointExplanation::endpoint));
}
constexpr auto describe(json_output::RowOf<LinkExplanation>) {
  using R = LinkExplanation;
  using namespace json_output;
  // The designator is described as text but the three link names as NullableName, a distinction
  // that the identical C++ types do not show.
  return row_fields("LinkExplanation", field("source", &R::source), field("connection_source", &R::connection_source),
                    nullable("connection_designator", &R::connection_designator, "NullableText"),
                    nullable("defined_name", &R::defined_name, "NullableName"),
                    nullable("derived_name", &R::derived_name, "NullableName"),
                    nullable("effective_name", &R::effective_name, "NullableName"),
                    field("endpoints", &R::endpoints), field("system_net_binding", &R::system_net_binding));
}

// The lists stand side by side without references between them; an endpoint inside system_links
// carries its own copy of a net summary, so changing a row in design_nets leaves that copy as it
// was.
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
  // Like naming_complete, this starts true and has to be cleared by the code that leaves the
  // expansion unfinished.
  bool expansion_complete = true;
  // These are bare endpoint explanations, without the status wrapper that the endpoints of a link
  // have.
  std::vector<EndpointExplanation> pins;
  std::vector<LinkExplanation> links;
  std::vector<FieldExplanation> fields;
  std::vector<json_output::NetOccurrence> nets;
  std::vector<json_output::QueryIssue> issues;
  bool operator==(const SourceSelection&) const = default;
};

// The two answers as documents of their own, read back from a review: each names its schema first.
inline constexpr std::string_view kNetExplanationC0Schema = "norvex_tembly.net_explanation.c0";
// The describe overload below writes this text as a constant, so changing it changes the document
// format and not merely a label.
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
  // Nested rows such as pins and links are given by member pointer alone; their JSON members come
  // from the describe overloads of their own types.
  return row_fields("SourceSelectionC0", constant("schema", kSourceSelectionC0Schema), field("selected", &R::selected),
                    nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    field("expansion_complete", &R::expansion_complete), field("pins", &R::pins),
                    field("links", &R::links), field("fields", &R::fields), field("nets", &R::nets),
                    field("issues", &R::issues));
}

}  // namespace norvex::design::compiled_view
