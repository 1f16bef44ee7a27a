#pragma once

// What the realization asks of one schematic document again and again while it ties drawn
// bodies and contacts to their records: its components by identity key, its identity-bearing
// records by kind and UniqueID, the component owning each pin, and the pins grouped by the
// canonical text of their graphical identity. Built once per document.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "design/design_error.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/project/design_limits.hpp"
#include "design/source/source_fields.hpp"
#include "design/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::compilation {

// A component's identity: its UniqueID (empty when none), its part (below 2 taken as 1) and its
// display mode.
struct ComponentIdentityKey {
  std::string unique_id;
  std::int64_t part = 1;
  std::int64_t display_mode = 0;
  auto operator<=>(const ComponentIdentityKey&) const = default;
};

// A record's kind and UniqueID (empty when none); ordered by the kind's code, then the text.
struct RecordUidKey {
  json_output::SchematicObjectKind kind = json_output::SchematicObjectKind::Line;
  std::string unique_id;
  auto operator<=>(const RecordUidKey&) const = default;
};

// The keys above as views, and the order of the keys that also compares them with views, so that
// a look-up by a text the document already owns builds no key text of its own.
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

struct PinGraphicalIdentities {
  std::vector<source::ComponentFields> components;
  std::map<ComponentIdentityKey, std::vector<std::size_t>, IdentityKeyLess> components_by_key;
  std::map<RecordUidKey, std::vector<sch::schdoc::ObjectHandle>, IdentityKeyLess> records_by_uid;
  std::unordered_map<sch::schdoc::ObjectHandle, sch::schdoc::ObjectHandle, sch::schdoc::ObjectHandleHash> pin_owners;
  std::map<std::string, std::vector<GraphicalIdentityPin>, std::less<>> pin_identity_groups;
  std::vector<json_output::LocalIssue> issues;
};

inline constexpr std::string_view kPinWithoutGraphicalIdentity =
    "Source pin has neither component UID nor effective pin UID; its graphical identity is unavailable";

// The state of one document (its records, with the records the compile ignores). A pin that has
// no basis for an identity is listed among the issues rather than failing the build.
DesignResult<PinGraphicalIdentities> build_pin_graphical_identities(const sch::schdoc::SchDocument& document,
                                                                    const source::SourceIgnore& ignore,
                                                                    const project::DesignLimits& limits);

}  // namespace norvex::design::compilation
