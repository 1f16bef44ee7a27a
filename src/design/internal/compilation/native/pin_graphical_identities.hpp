#pragma once

// What the realization asks of one schematic document again and again while it ties drawn
// bodies and contacts to their records: its components by identity key, its identity-bearing
// records by kind and UniqueID, the component owning each pin, and the pins grouped by the
// canonical text of their graphical identity. Built once per document.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "design/budgets.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/loaded_sources.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::compilation {

// A component's identity: its UniqueID (empty when none), its part (below 2 taken as 1) and its
// display mode; and a record's kind and UniqueID (empty when none). Both view the document's
// texts. Component keys are ordered by UniqueID, part and display mode; record keys by the kind's
// code, then the text.
struct ComponentIdentityView {
  std::string_view unique_id;
  std::int64_t part = 1;
  std::int64_t display_mode = 0;
};
struct RecordUidView {
  json_output::SchematicObjectKind kind = json_output::SchematicObjectKind::Line;
  std::string_view unique_id;
};
struct IdentityKeyLess {
  using is_transparent = void;
  template <class A, class B>
    requires requires(const A& a, const B& b) { a.part; b.part; }
  bool operator()(const A& a, const B& b) const {
    return std::tuple(std::string_view(a.unique_id), a.part, a.display_mode) <
           std::tuple(std::string_view(b.unique_id), b.part, b.display_mode);
  }
  template <class A, class B>
    requires requires(const A& a, const B& b) { a.kind; b.kind; }
  bool operator()(const A& a, const B& b) const {
    return std::tuple(a.kind, std::string_view(a.unique_id)) < std::tuple(b.kind, std::string_view(b.unique_id));
  }
};

struct GraphicalIdentityPin {
  bool has_owner = false;
  sch::schdoc::ObjectHandle owner;  // meaningful only with an owner
  sch::schdoc::ObjectHandle pin;
  bool operator==(const GraphicalIdentityPin&) const = default;
};

// The keyed tables of records are flat: one row per record in two side-by-side lists sorted by key
// (the rows of one key in document order), so that a document of many records costs a few lists
// rather than a node and a list per record. The keys view the document's texts; the document
// outlives the state.
// The document's bound components, read from the binding its source keeps rather than bound again.
struct BoundComponents {
  source::SharedComponentFields fields;

  const std::vector<source::ComponentFields>& list() const {
    static const std::vector<source::ComponentFields> kNone;
    return fields ? *fields : kNone;
  }
  std::size_t size() const { return list().size(); }
  const source::ComponentFields& operator[](std::size_t i) const { return list()[i]; }
  const source::ComponentFields& at(std::size_t i) const { return list().at(i); }
};

struct PinGraphicalIdentities {
  BoundComponents components;
  // The components by identity key: component component_positions[i] has key component_keys[i].
  std::vector<ComponentIdentityView> component_keys;
  std::vector<std::size_t> component_positions;
  // The identity-bearing records of the kinds looked up by UniqueID: record i has key uid_keys[i].
  std::vector<RecordUidView> uid_keys;
  std::vector<sch::schdoc::ObjectHandle> uid_records;
  // Each pin owned by a component, with that component, by pin handle.
  std::vector<std::pair<sch::schdoc::ObjectHandle, sch::schdoc::ObjectHandle>> pin_owners;
  // The pins by the canonical text of their graphical identity: pin i has text
  // pin_identity_texts[i], a view of pin_identity_bytes, which holds every pin's text once.
  std::vector<std::string_view> pin_identity_texts;
  std::vector<GraphicalIdentityPin> pin_identity_pins;
  std::unique_ptr<const std::string> pin_identity_bytes;
  std::vector<json_output::LocalIssue> issues;

  // The positions in `components` of the components of one key, in document order.
  std::span<const std::size_t> components_with_key(const ComponentIdentityView& key) const;
  // The pins of one identity text, in document order.
  std::span<const GraphicalIdentityPin> pins_with_identity(std::string_view text) const;

  // The records of one kind and UniqueID, in document order (components, pins, sheet symbols and
  // entries, ports, power ports and harness entries; none of any other kind).
  std::span<const sch::schdoc::ObjectHandle> records_with_uid(json_output::SchematicObjectKind kind,
                                                              std::string_view unique_id) const;
  // The component owning a pin, or null.
  const sch::schdoc::ObjectHandle* owner_of(const sch::schdoc::ObjectHandle& pin) const;
};

// The canonical text of a pin's graphical identity, written straight from the pin's fields: the
// same bytes, and the same refusal, as rendering the identity value the graph's source identity
// builder makes for them. Only a pin whose every charge and length fits takes the direct road;
// any other goes the value's road, so that a refusal is that road's own, at its own point.
// `scratch` is reused from pin to pin for the pin text the identity nests.
DesignResult<std::string> pin_graphical_identity_text(std::string_view component_source_uid,
                                                      std::optional<std::int64_t> part_id,
                                                      std::string_view pin_designator, std::string_view pin_name,
                                                      std::optional<std::string_view> pin_source_uid,
                                                      const project::DesignLimits& limits, std::string& scratch);

// The same text appended to `out`; on a refusal `out` may hold a part of it. A caller that found
// the limits valid for all its pins says so by `limits_valid`.
DesignResult<void> append_pin_graphical_identity_text(std::string_view component_source_uid,
                                                     std::optional<std::int64_t> part_id, std::string_view pin_designator,
                                                     std::string_view pin_name,
                                                     std::optional<std::string_view> pin_source_uid,
                                                     const project::DesignLimits& limits, std::string& out,
                                                     std::string& scratch, bool limits_valid = false);

inline constexpr std::string_view kPinWithoutGraphicalIdentity =
    "Source pin has neither component UID nor effective pin UID; its graphical identity is unavailable";

// The state of one document (its records, with the records the compile ignores). A pin that has
// no basis for an identity is listed among the issues rather than failing the build.
DesignResult<PinGraphicalIdentities> build_pin_graphical_identities(const sch::schdoc::SchDocument& document,
                                                                    const source::SourceIgnore& ignore,
                                                                    const project::DesignLimits& limits);
// The same for a document read through a source view, whose ignore sets may be absent (nothing
// ignored).
DesignResult<PinGraphicalIdentities> build_pin_graphical_identities(const sch::schdoc::SchDocument& document,
                                                                    const source::SourceIgnore* ignore,
                                                                    const project::DesignLimits& limits);

}  // namespace norvex::design::internal::compilation
