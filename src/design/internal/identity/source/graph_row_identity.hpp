#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.hpp"
#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/identity/stable_identity.hpp"
#include "design/json_rows.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::identity::source {

// The ids of the compiled schematic graph's rows. A row that stands for one source object
// (a definition, an occurrence, a terminal) takes its id from the members of its source identity
// that say which object it is, with the references to the rows that own it; a row that stands
// for a relation or a drawing takes its id from the topology its builder assembles. Both end in
// the compile's stable identity registry, and the id is the identity's text, held in the row.

inline constexpr std::string_view kGraphProjectionPhase = "compiled_schematic_graph_projection";

// The source keys of a row's source identity, beside those the normalisation names.
using json_output::kArtifactElementKey;
using json_output::kCompiledNetKey;
using json_output::kSourceRecordKey;

using json_output::GraphRowId;
using json_output::GraphSourceIdentity;
using json_output::GraphSourceIdentityValue;

// What every id of the projection is made with: the compile's limits, its identity registry and
// its running total of generated text. `string_budget.rule.limit` is the ceiling on that total
// (total_generated_string_bytes) and `string_budget.used` the total the compile has reached;
// the canonical text of every identity is charged to it.
struct GraphIdentityState {
  project::DesignLimits limits;
  StableIdentityRegistry identity_allocator;
  RunningCount string_budget;
  // The identity text being written straight, its room kept from one id to the next.
  std::string written_identity;
  // The limits last found valid for writing identity texts straight; `limits` is compared with
  // them before each id and checked again when it differs.
  std::optional<project::DesignLimits> written_text_limits;

  GraphIdentityState(const project::DesignLimits& design_limits, StableIdentityRegistry registry,
                     std::uint64_t string_total);
};

// Whether the state's limits are valid, as the last limits found valid are kept and the next
// call only compares them.
bool limits_found_valid(GraphIdentityState& state);

// A source identity of text members from (name, text) pairs in any order; pairs with an empty
// text are left out and a name given twice keeps its later text.
DesignResult<GraphSourceIdentity> source_identity_from_pairs(
    std::span<const std::pair<std::string_view, std::string_view>> pairs);
inline DesignResult<GraphSourceIdentity> source_identity_from_pairs(
    std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  return source_identity_from_pairs(std::span(pairs.begin(), pairs.size()));
}
// The same identity made in `out`, whatever it held let go: for a row's own member, which so
// takes the identity where it is made. `out` is left as it was when it fails.
DesignResult<void> assign_source_identity_from_pairs(GraphSourceIdentity& out,
                                                     std::span<const std::pair<std::string_view, std::string_view>> pairs);
inline DesignResult<void> assign_source_identity_from_pairs(
    GraphSourceIdentity& out, std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  return assign_source_identity_from_pairs(out, std::span(pairs.begin(), pairs.size()));
}

// The id of a row that stands for one source object: only the members of its source identity
// that its object type governs by, and its owner references trimmed (blank ones dropped), enter
// the identity. A row whose source identity names none of its governing members is refused, so
// no id is ever made from owner references alone.
//
// An identity of texts that are already their own normal form, whose every charge fits, has its
// canonical text written straight; any other is built as a value and normalised, so that every
// refusal is that road's own, at its own point.
DesignResult<GraphRowId> allocate_governed_graph_row_id(GraphIdentityState& state, StableIdentityKind kind,
                                                         std::string_view object_type,
                                                         const GraphSourceIdentity& source_identity,
                                                         std::span<const std::string_view> owner_refs);
// The value's road alone, which the one above takes wherever it cannot write the text.
DesignResult<GraphRowId> allocate_governed_graph_row_id_through_value(GraphIdentityState& state,
                                                                       StableIdentityKind kind,
                                                                       std::string_view object_type,
                                                                       const GraphSourceIdentity& source_identity,
                                                                       std::span<const std::string_view> owner_refs);

// The id of a relation or drawing row from its normalised topology, which must keep a member.
DesignResult<GraphRowId> derive_graph_row_id(GraphIdentityState& state, StableIdentityKind kind,
                                              std::string_view object_type, const core::JsonValue& topology);

// The key of a topology member: a name of the compiler's own, written where the code is, whose
// text is found when the code is compiled to be its own normal form in plain JSON text, so that
// an identity text written straight takes it as it stands, with no check at each id.
class TopologyKey {
 public:
  template <std::size_t N>
  consteval TopologyKey(const char (&text)[N]) : text_(text, N - 1) {
    if (!plain_and_normal(text_)) key_must_be_plain_and_normal();
  }
  std::string_view view() const { return text_; }

 private:
  static consteval bool plain_and_normal(std::string_view text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    for (const char c : text) {
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    }
    return true;
  }
  // Never defined: a key it is called for does not compile.
  static void key_must_be_plain_and_normal();

  std::string_view text_;
};

// A member of a topology given as texts: one text, or a list of texts.
struct TopologyMember {
  TopologyKey key;
  std::string_view text;
  std::span<const std::string_view> list;
  bool is_list = false;
};
inline TopologyMember topology_text(TopologyKey key, std::string_view text) { return {key, text, {}, false}; }
inline TopologyMember topology_list(TopologyKey key, std::span<const std::string_view> list) {
  return {key, {}, list, true};
}

// The same id from a topology of such members, in ascending byte order of their keys: written
// straight where every text is its own normal form and every charge fits, otherwise built as
// the object of those members and derived as above.
DesignResult<GraphRowId> derive_graph_row_id_from_members(GraphIdentityState& state, StableIdentityKind kind,
                                                           std::string_view object_type,
                                                           std::span<const TopologyMember> members);
inline DesignResult<GraphRowId> derive_graph_row_id_from_members(GraphIdentityState& state, StableIdentityKind kind,
                                                                  std::string_view object_type,
                                                                  std::initializer_list<TopologyMember> members) {
  return derive_graph_row_id_from_members(state, kind, object_type, std::span(members.begin(), members.size()));
}

// Owned deep copies whose failed allocations are reported with the resource that failed.
DesignResult<core::JsonValue> try_clone_json_value(const core::JsonValue& value);
DesignResult<core::JsonValue::Array> try_clone_json_list(const core::JsonValue::Array& values);

}  // namespace norvex::design::internal::identity::source
