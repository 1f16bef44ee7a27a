/*
 * Filters the rows of a System source in place, from owners down to dependents: modules and
 * connections, then entries, pins, physical connections and links. Selectors that occur more than
 * once are found first, over all six row lists together, and their rows are dropped. Each later
 * stage asks a set built from the rows that survived the stage before, so one dropped module takes
 * its entries and pins along. The sets hold views into the rows, so each is built only after its
 * list has been filtered. New issues are gathered aside and appended at the end.
 */
#include "multiboard/system/source_admission.hpp"

#include <algorithm>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"
#include "multiboard/project/position_slots.hpp"

namespace norvex::multiboard::system {

namespace {

using project::PositionSlots;

// Keeps the order of the rows and calls keep exactly once per row, first to last; the pin stage
// counts rows on the strength of that. Rows after a gap are moved down: keeping 0 and 2 of three
// rows moves row 2 to place 1 and cuts the list to 2.
template <typename Row, typename Keep>
void filter(std::vector<Row>& rows, Keep keep) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (keep(rows[i])) {
      // The test avoids moving a row onto itself, which could empty its strings and vectors.
      if (kept != i) rows[kept] = std::move(rows[i]);
      ++kept;
    }
  }
  rows.resize(kept);
}

// A key's or a selector's three parts, seen where they are stored.
struct SelectorView {
  std::string_view document_path;
  design::SystemObjectKind kind;
  std::span<const std::int32_t> owner_path;

  SelectorView(const design::SystemSourceKey& key)  // NOLINT: a key is a selector's view
      : document_path(key.document_path), kind(key.object_kind), owner_path(key.owner_path) {}
  SelectorView(const NativeSourceSelector& selector)  // NOLINT: likewise
      : document_path(selector.document_path), kind(selector.object_kind), owner_path(selector.owner_path) {}
  SelectorView(const NativeSourceView& view)  // NOLINT: likewise
      : document_path(view.document_path), kind(view.object_kind), owner_path(view.owner_path) {}
  bool operator==(const SelectorView& other) const {
    // The cheap parts are compared first; the document path, a long text that rarely differs,
    // comes last.
    return kind == other.kind && std::ranges::equal(owner_path, other.owner_path) && document_path == other.document_path;
  }
  std::uint64_t hash() const { return source_selector_hash(document_path, kind, owner_path); }
};

// The distinct selectors of some rows, each seen through its first row, with how many rows share
// it. The rows must outlive the set and stay where they are.
class SelectorSet {
 public:
  // Returns how many rows share the selector, this one included: 1 for a new selector, 2 for its
  // first repeat.
  std::size_t add(SelectorView selector) {
    const std::uint64_t hash = selector.hash();
    // The position offered is the one the new entry will take, so the push below must follow at
    // once to keep slots and entries in step.
    const auto [at, entered] =
        slots_.insert(hash, entries_.size(), [&](std::size_t at) { return entries_[at].selector == selector; });
    if (entered) entries_.push_back({selector, 0});
    return ++entries_[at].count;
  }
  bool contains(SelectorView selector) const {
    return slots_.find(selector.hash(), [&](std::size_t at) { return entries_[at].selector == selector; }).has_value();
  }
  template <typename Rows>
  static SelectorSet of(const Rows& rows) {
    SelectorSet out;
    for (const auto& row : rows) out.add(row);
    return out;
  }
  template <typename Rows>
  static SelectorSet of_keys(const Rows& rows) {
    SelectorSet out;
    for (const auto& row : rows) out.add(row.source_key);
    return out;
  }

 private:
  struct Entry {
    SelectorView selector;
    std::size_t count;
  };
  std::vector<Entry> entries_;
  PositionSlots slots_;
};

}  // namespace

NativeSourceSelector native_source_selector(const design::SystemSourceKey& key) {
  return {key.document_path, key.object_kind, key.owner_path};
}

design::LocalIssue system_source_issue(const design::SystemSourceKey& key, std::string_view reason) {
  return {design::CompiledSourceKey{key}, std::string(reason)};
}

std::uint64_t source_selector_hash(std::string_view, design::SystemObjectKind kind, std::span<const std::int32_t> owner_path) {
  core::WordHasher hasher;
  hasher.add(static_cast<std::uint64_t>(kind));
  // The cast turns a negative number into its unsigned 32-bit value, so -1 enters as 4294967295.
  for (const std::int32_t n : owner_path) hasher.add(static_cast<std::uint32_t>(n));
  return hasher.finish();
}

void admit_native_sources(design::SystemSource& source, const PinAncestors& ancestors) {
  std::vector<std::optional<NativeSourceView>> owners;
  // One element goes in per pin, an empty one for a pin without a known ancestor, because the
  // owners are matched to pins by position. The views point into the map, which outlives the call
  // below.
  core::reserve_bounded(owners, source.pins.size());
  for (const design::SystemPin& pin : source.pins) {
    const auto ancestor = ancestors.find(pin.source_key);
    if (ancestor == ancestors.end()) {
      owners.emplace_back();
    } else {
      owners.push_back(NativeSourceView{ancestor->second.document_path, ancestor->second.object_kind, ancestor->second.owner_path});
    }
  }
  admit_native_sources_by_row(source, owners);
}

void admit_native_sources_by_row(design::SystemSource& source, std::span<const std::optional<NativeSourceView>> pin_owners) {
  // A selector shared by two rows is ambiguous; the issues go in selector order, each on the key.
  std::vector<NativeSourceSelector> colliding;
  {
    // This set lives only in this block: its views point into rows that the filters below move.
    // The colliding selectors are therefore copied out.
    SelectorSet counts;
    const auto count = [&](const auto& rows) {
      for (const auto& row : rows) {
        // Testing for exactly 2 records a selector once, however many rows share it; a third row
        // brings the count to 3 and adds nothing.
        if (counts.add(row.source_key) == 2) colliding.push_back(native_source_selector(row.source_key));
      }
    };
    count(source.modules);
    count(source.entries);
    count(source.pins);
    count(source.connections);
    count(source.physical_connections);
    count(source.links);
  }
  // Sorted before the set below is built, since sorting moves the selectors that set looks into.
  std::sort(colliding.begin(), colliding.end());
  std::vector<design::LocalIssue> issues;
  for (const NativeSourceSelector& selector : colliding) {
    issues.push_back(system_source_issue({selector.document_path, selector.object_kind, selector.owner_path}, kSelectorAmbiguous));
  }
  const SelectorSet ambiguous = SelectorSet::of(colliding);
  const auto own_ambiguous = [&](const design::SystemSourceKey& key) { return ambiguous.contains(key); };

  filter(source.modules, [&](const design::SystemModule& row) { return !own_ambiguous(row.source_key); });
  filter(source.connections, [&](const design::SystemConnection& row) { return !own_ambiguous(row.source_key); });
  // Modules and connections can both own entries and pins, so they share one set; physical
  // connections hang on connections alone and get their own.
  SelectorSet owners = SelectorSet::of_keys(source.modules);
  const SelectorSet connections = SelectorSet::of_keys(source.connections);
  for (const design::SystemConnection& row : source.connections) owners.add(row.source_key);

  // A row with a colliding key goes without a further issue, as the collision is already reported.
  // Any other row whose dependency is gone gets one issue on its own key.
  const auto depends = [&](const design::SystemSourceKey& own, bool admitted) {
    if (own_ambiguous(own)) return false;
    if (!admitted) issues.push_back(system_source_issue(own, kAncestorUnavailable));
    return admitted;
  };
  filter(source.entries, [&](const design::SystemEntry& row) {
    return depends(row.source_key, owners.contains(row.owner_source_key));
  });
  const SelectorSet entries = SelectorSet::of_keys(source.entries);
  // Counts the rows as they stood before filtering, which is how pin_owners is ordered. A pin
  // beyond the end of that list counts as having no owner.
  std::size_t pin_row = 0;
  filter(source.pins, [&](const design::SystemPin& row) {
    const std::size_t at = pin_row++;
    const bool owned = at < pin_owners.size() && pin_owners[at] && owners.contains(*pin_owners[at]);
    return depends(row.source_key, owned);
  });
  // A lost entry does not cost the pin its place: the reference is cleared and an issue is left on
  // the pin.
  for (design::SystemPin& pin : source.pins) {
    if (pin.entry_source_key && !entries.contains(*pin.entry_source_key)) {
      issues.push_back(system_source_issue(pin.source_key, kEffectiveEntryUnavailable));
      pin.entry_source_key.reset();
    }
  }
  // Built after the pin filter, so a link end naming a pin dropped there counts as missing.
  const SelectorSet pins = SelectorSet::of_keys(source.pins);
  filter(source.physical_connections, [&](const design::PhysicalConnection& row) {
    return depends(row.source_key, connections.contains(row.connection_source_key));
  });
  const SelectorSet physical = SelectorSet::of_keys(source.physical_connections);
  filter(source.links, [&](const design::SystemLink& row) {
    return depends(row.source_key, physical.contains(row.physical_connection_source_key));
  });
  for (design::SystemLink& link : source.links) {
    bool replaced = false;
    for (design::LinkEndpoint& endpoint : link.endpoints) {
      // The pointer looks into the endpoint itself, so the issue and the pin id are taken from it
      // before the endpoint is overwritten.
      const auto* present = std::get_if<design::PresentEndpoint>(&endpoint);
      if (present == nullptr || pins.contains(present->source_key)) continue;
      issues.push_back(system_source_issue(present->source_key, kLinkPinUnavailable));
      // A pin key always has an owner path; its last number is the native pin id.
      const std::int32_t pin_id = present->source_key.owner_path.empty() ? 0 : present->source_key.owner_path.back();
      endpoint = design::AmbiguousEndpoint{pin_id, std::string(kPinSelectorAmbiguous)};
      replaced = true;
    }
    // Only an exact net is downgraded, once per link even if both ends were replaced; a binding
    // that was never exact keeps its own reason.
    if (replaced && std::holds_alternative<design::ExactNet>(link.system_net_binding)) {
      link.system_net_binding = design::Ambiguous{std::string(kLinkDependencyAmbiguous)};
    }
  }
  source.issues.insert(source.issues.end(), std::make_move_iterator(issues.begin()), std::make_move_iterator(issues.end()));
}

}  // namespace norvex::multiboard::system
