#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/heap_optional.hpp"
#include "core/special_members.hpp"
#include "design/internal/local_scalar/local_net.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compiled_net {

// A compiled net is the published form of one net inside the compiler: the logical form of a
// local net of one document, its projection into one physical occurrence of that document, or a
// net flattened across sheets. Every later stage works on lists of them. A net owns its own
// texts and lists, but for the texts of its terminals, endpoints and items: those are shared
// texts, which the items, the nets of later scopes and every copy of a net hold as one copy, so
// a copied net holds them again without copying their bytes. The two static texts (`scope` and
// `hierarchy_match_kind`) are constants of the program. An optional text is absent or present,
// and a present text may be empty: the stages keep the two apart.
//
// The net and its rows (but the terminal, a plain record) are made, copied,
// moved and destroyed out of line, in compiled_net_copy.cpp: every later stage holds lists of
// them, and each source that made these inline would emit every member's construction and
// destruction again.

inline constexpr std::string_view kLogicalLocalScope = "logical_local";
inline constexpr std::string_view kPhysicalLocalScope = "physical_local";
inline constexpr std::string_view kCompiledFlatScope = "compiled_flat";

// The naming facts of a net (raw name, base, suffixes, the naming object and its document), as
// the local compile records them and every later stage carries them.
using CompiledNameSource = local_scalar::NetNameSource;
// One scalar merge name of a net with the kind of object it came from.
using ScalarMergeNameSource = local_scalar::ScalarMergeName;

// Where the local compile placed a source object, and the value it attaches to an endpoint: the
// compiled nets compare and carry them, never read them.
using EndpointLocation = local_scalar::EndpointLocation;
using EndpointCarriedValue = local_scalar::EndpointCarriedValue;
// The value the local compile attaches to a harness name candidate, carried unchanged.
using CandidateCarriedValue = std::array<std::uint64_t, 2>;

// A component pin on a net: the local compile's terminal record, under the compiled net's
// identifier. Its texts are shared with the items that stand for it and with every copy of the
// net; the numbers pass through unchanged.
struct CompiledTerminal {
  core::SharedText terminal_id;
  core::SharedText terminal_designator;
  core::SharedText terminal_pin;
  core::SharedText terminal_pin_name;
  core::SharedText terminal_component_uid;
  core::SharedText terminal_pin_uid;
  std::uint64_t component_key = 0;  // the component's source object id; 0: no component
  std::uint64_t object_key = 0;     // the pin's source object id
  std::int64_t part_index = 0;      // the pin's owner part
  std::uint32_t carried_code = 0;   // the pin's electrical type
  bool operator==(const CompiledTerminal&) const = default;
};

// Copies the numbers of a terminal (component, pin object, part and electrical type): every copy
// of a terminal takes them in one step beside its texts.
template <class Terminal>
void copy_terminal_values(CompiledTerminal& out, const Terminal& in) {
  out.component_key = in.component_key;
  out.object_key = in.object_key;
  out.part_index = in.part_index;
  out.carried_code = in.carried_code;
}

// An endpoint of a compiled net: the local endpoint (texts, carried value, place) with the
// occurrence it stands at, taken from the local net's parallel `net_items` row. Unlike the local
// record, a compiled endpoint made empty has no place. Every net of every scope holds its
// endpoints, so the place, bus member and repeat value are kept packed as the item rows keep
// theirs: values beside the keys, tags and presence together at the end, zeros when absent.
struct CompiledEndpoint {
  core::SharedText endpoint_id;
  core::SharedText endpoint_role;
  core::SharedText endpoint_element_id;
  core::SharedText endpoint_object_id;
  core::SharedText endpoint_name;
  core::SharedText endpoint_parent_id;
  core::SharedText endpoint_designator;
  core::SharedText endpoint_pin;
  core::SharedText endpoint_pin_name;
  core::SharedText endpoint_source_sheet;
  local_scalar::EndpointCarriedValue carried_value{};
  core::SharedText endpoint_occurrence_id;
  std::uint64_t object_key = 0;
  std::uint64_t component_key = 0;  // 0: none
  std::uint64_t owner_key = 0;

 private:
  core::HeapOptional<std::vector<std::string>> endpoint_path_;  // absent when the path is empty
  std::int64_t x_value_ = 0;
  std::int64_t y_value_ = 0;
  std::uint64_t bus_member_index_ = 0;
  std::uint64_t repeat_value_ = 0;
  std::array<std::uint8_t, 4> tags_{};  // the tag and flag of x, then of y
  bool has_location_ = false;
  bool has_bus_member_index_ = false;
  bool has_repeat_value_ = false;

 public:
  CompiledEndpoint();
  NORVEX_DECLARE_COPY_MOVE(CompiledEndpoint);

  // The harness entries the endpoint is reached through. Nearly every endpoint is reached through
  // none, so a path is held apart and an endpoint without one keeps only a pointer's room.
  const std::vector<std::string>& endpoint_path() const;
  // Takes the path over; false, the endpoint unchanged, when the room for it is refused.
  bool set_endpoint_path(std::vector<std::string> path);
  std::optional<EndpointLocation> location() const;
  void set_location(const std::optional<EndpointLocation>& place);
  std::optional<std::uint64_t> bus_member_index() const {
    return has_bus_member_index_ ? std::optional<std::uint64_t>(bus_member_index_) : std::nullopt;
  }
  void set_bus_member_index(std::optional<std::uint64_t> index) {
    bus_member_index_ = index.value_or(0);
    has_bus_member_index_ = index.has_value();
  }
  std::optional<std::uint64_t> repeat_value() const {
    return has_repeat_value_ ? std::optional<std::uint64_t>(repeat_value_) : std::nullopt;
  }
  void set_repeat_value(std::optional<std::uint64_t> value) {
    repeat_value_ = value.value_or(0);
    has_repeat_value_ = value.has_value();
  }

  bool operator==(const CompiledEndpoint&) const = default;

 private:
  friend void copy_endpoint_values(CompiledEndpoint& out, const CompiledEndpoint& in);
};

// Copies the members of an endpoint that hold no text (carried value, bus member, repeat value,
// place and keys): they cannot fail, so every copy of an endpoint takes them in one step after
// its charged texts.
void copy_endpoint_values(CompiledEndpoint& out, const CompiledEndpoint& in);

// One row of any of the five item lists of a net. The lists hold more rows than any other record
// of the compile, so the place and the removed key are kept packed: their values beside the keys,
// their tags and presence beside the flags. An absent place or key holds zeros, so that two rows
// compare as their optional values do.
struct CompiledNetItem {
  core::SharedText item_id;
  core::SharedText item_kind;
  core::SharedText item_name;
  core::SharedText item_parent_id;
  core::SharedText item_element_id;
  core::SharedText item_object_id;
  core::SharedText item_designator;
  core::SharedText item_pin;
  core::SharedText item_pin_name;
  core::SharedText item_physical_document;

 private:
  std::int64_t x_value_ = 0;
  std::int64_t y_value_ = 0;
  std::uint64_t removed_key_ = 0;

 public:
  std::uint64_t object_key = 0;
  std::uint64_t component_key = 0;
  std::uint64_t owner_key = 0;

 private:
  std::array<std::uint8_t, 4> tags_{};  // the tag and flag of x, then of y
  bool has_location_ = false;
  bool has_removed_key_ = false;

 public:
  bool removed = false;
  bool in_harness = false;

  CompiledNetItem();
  NORVEX_DECLARE_COPY_MOVE(CompiledNetItem);

  std::optional<EndpointLocation> location() const;
  void set_location(const std::optional<EndpointLocation>& place);
  // The component of a removed object; absent on every other row.
  std::optional<std::uint64_t> removed_key() const;
  void set_removed_key(std::optional<std::uint64_t> key);

  bool operator==(const CompiledNetItem&) const = default;
};

// The item that stands for an endpoint: its id, its role as the kind, its texts, place and keys,
// each text shared with the endpoint. The document and the flags are the caller's.
CompiledNetItem endpoint_net_item(const CompiledEndpoint& endpoint);

// The hierarchy link a net joined across sheets stands for.
struct CompiledNetHierarchy {
  std::string hierarchy_parent_entry;
  std::string hierarchy_link_name;
  std::string hierarchy_child_name;
  std::vector<std::string> hierarchy_child_ids;
  std::string_view hierarchy_match_kind;  // a constant of the inter-sheet stages, e.g. "harness_name"
  bool operator==(const CompiledNetHierarchy&) const = default;
};

struct HarnessNameCandidate {
  std::optional<std::uint64_t> bus_member_index;
  std::string harness_candidate_actual_type;
  std::string harness_candidate_value;
  std::string harness_candidate_full_name;
  std::string harness_candidate_source_value;
  CompiledNameSource name_source;
  std::vector<std::string> harness_candidate_path;
  CandidateCarriedValue carried_value{};

  HarnessNameCandidate();
  NORVEX_DECLARE_COPY_MOVE(HarnessNameCandidate);

  bool operator==(const HarnessNameCandidate&) const = default;
};

// The kind of interface object a net visits.
inline constexpr std::uint8_t kBusEntryInterface = 0;
inline constexpr std::uint8_t kPortInterface = 1;
inline constexpr std::uint8_t kPowerPortInterface = 2;

struct VisitedObject {
  std::string visited_schematic_id;
  std::uint64_t object_key = 0;  // 0 when the endpoint has no occurrence entry
  std::uint8_t interface_kind = 0;
  bool operator==(const VisitedObject&) const = default;
};

// The bus range of the label that named a net; both 0 when the name carries none.
struct CompiledBusRange {
  std::uint64_t member_count = 0;
  std::uint64_t lowest_index = 0;
  bool operator==(const CompiledBusRange&) const = default;
};

// The members of a net that few nets have: an override name, the bus and hidden pin names its
// ports and pins merge, its harness name candidates, removed harness entries and graphical
// artifacts, the parent and child nets a link joins and the bus range of its naming label. Every
// stage holds its nets beside those of the earlier ones, so a net keeps these apart and one that
// has none of them keeps only a pointer's room.
struct CompiledNetRareMembers {
  std::optional<std::string> override_name;
  std::vector<std::string> port_bus_members;
  std::vector<std::string> hidden_pin_names;
  std::vector<HarnessNameCandidate> harness_name_candidates;
  std::vector<CompiledNetItem> removed_harness_entries;
  std::vector<CompiledNetItem> graphical_artifacts;
  std::string parent_net_id;
  std::string child_net_id;
  CompiledBusRange bus_range;

  CompiledNetRareMembers();
  NORVEX_DECLARE_COPY_MOVE(CompiledNetRareMembers);

  bool empty() const;
  bool operator==(const CompiledNetRareMembers&) const = default;
};

// Where a net keeps its rarely present members: nothing but a pointer while it has none. It
// compares as the members it holds, so a group made and left empty equals one never made.
class CompiledNetRareGroup {
 public:
  const CompiledNetRareMembers& get() const;
  // Makes the group when absent; allocates (see CompiledNet::mutable_rare_members).
  CompiledNetRareMembers& make();
  bool set(CompiledNetRareMembers members);
  CompiledNetRareMembers take();
  CompiledNetRareMembers* present() { return held_ ? &*held_ : nullptr; }

  friend bool operator==(const CompiledNetRareGroup& a, const CompiledNetRareGroup& b) { return a.get() == b.get(); }

 private:
  core::HeapOptional<CompiledNetRareMembers> held_;
};

// The rules every producing stage keeps: `single_pin` is set exactly when `terminals` holds one
// element; every terminal, endpoint and item id begins with `net_id`; local nets (logical and
// physical) have no `hierarchy`, empty parent and child ids and no `link_ids`.
struct CompiledNet {
  std::string net_id;
  std::string source_local_net_uid;
  std::string net_name;
  std::optional<std::string> original_name;
  std::optional<std::string> logical_document_id;
  std::vector<std::string> physical_documents;
  std::vector<ScalarMergeNameSource> scalar_merge_name_sources;
  // Every local net has one and no flat net does: held apart, so that the flat nets, which stand
  // beside the local ones, do not carry its room.
  core::HeapOptional<CompiledNameSource> name_source;
  std::vector<std::string> aliases;
  std::vector<CompiledTerminal> terminals;
  std::vector<CompiledEndpoint> endpoints;
  std::vector<CompiledNetItem> active_items;
  std::vector<CompiledNetItem> removed_items;
  std::vector<CompiledNetItem> lines;
  std::vector<VisitedObject> visited_objects;
  std::vector<std::string> source_net_ids;
  std::vector<std::string> link_ids;
  core::HeapOptional<CompiledNetHierarchy> hierarchy;  // only nets joined across sheets have one

 private:
  CompiledNetRareGroup rare_;

 public:
  std::string_view scope = kLogicalLocalScope;
  bool auto_named = false;
  bool single_pin = false;
  bool bus_entry_member = false;

  CompiledNet();
  NORVEX_DECLARE_COPY_MOVE(CompiledNet);

  // The rarely present members, read as empty when the net has none of them.
  const CompiledNetRareMembers& rare_members() const { return rare_.get(); }
  const std::optional<std::string>& override_name() const { return rare_members().override_name; }
  const std::vector<std::string>& port_bus_members() const { return rare_members().port_bus_members; }
  const std::vector<std::string>& hidden_pin_names() const { return rare_members().hidden_pin_names; }
  const std::vector<HarnessNameCandidate>& harness_name_candidates() const {
    return rare_members().harness_name_candidates;
  }
  const std::vector<CompiledNetItem>& removed_harness_entries() const {
    return rare_members().removed_harness_entries;
  }
  const std::vector<CompiledNetItem>& graphical_artifacts() const { return rare_members().graphical_artifacts; }
  const std::string& parent_net_id() const { return rare_members().parent_net_id; }
  const std::string& child_net_id() const { return rare_members().child_net_id; }
  const CompiledBusRange& bus_range() const { return rare_members().bus_range; }

  // The group to write into, made when the net has none. Making it allocates, so a caller that
  // must not throw makes it inside platform::try_allocating (or through `set_rare_members`).
  CompiledNetRareMembers& mutable_rare_members() { return rare_.make(); }
  // Takes the group over, keeping no room when it is empty; false, the net unchanged, when the
  // room for it is refused.
  bool set_rare_members(CompiledNetRareMembers members) { return rare_.set(std::move(members)); }
  // Moves the group out, leaving the net with none: a stage that edits the lists of a net it
  // holds takes them, edits them and sets them back.
  CompiledNetRareMembers take_rare_members() { return rare_.take(); }
  // The group itself, to edit in place, when the net has one; null when it has none.
  CompiledNetRareMembers* present_rare_members() { return rare_.present(); }

  bool operator==(const CompiledNet&) const = default;
};

// Lets go of what only the stages that name, join and publish nets read: the name source, the
// scalar merge names, the interface objects visited and the harness name candidates. A compile
// that keeps its nets past those stages for their rows, names and documents alone holds them no
// longer than their last reader.
void release_naming_facts(CompiledNet& net);

}  // namespace norvex::design::internal::compiled_net
