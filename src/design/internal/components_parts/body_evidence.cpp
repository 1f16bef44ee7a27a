/*
 * Turns the parts of one component into a single ordered list of managed pins with duplicates
 * dropped, and records the sources of those duplicates. Pin counts and text bytes are checked
 * before the pins are built; then pins of unplaced parts are inferred, missing global signals
 * filled in, the list sorted and duplicates removed. That order matters: inferred pins must be
 * present when signals are shared, and duplicates are judged on neighbouring pins with their final
 * signals. One byte count runs through the checks, the inference and the sharing, and a failure
 * returns an error instead of evidence.
 */
#include "design/internal/components_parts/body_evidence.hpp"

#include <algorithm>
#include <new>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/checked_arithmetic.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/components_parts/alpha_numeric_sort.hpp"
#include "design/internal/components_parts/managed_pins.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/naming/name_order.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {
namespace {

// Running count of the text bytes a component's pins take, starting from what the caller has
// already retained. It keeps a reference to the limits, which must outlive it, and counts a text
// each time it is charged, even if the same text was charged before.
class SignalBytes {
 public:
  SignalBytes(const project::DesignLimits& limits, std::uint64_t retained) : limits_(limits), retained_(retained) {}

  // Most texts pass both ceilings and only add to the count; a text refused goes the long way,
  // which names the ceiling it fails first.
  DesignResult<void> charge(std::string_view text) {
    // The sum is kept apart from retained_, so a text refused here has not been counted yet;
    // refuse adds it itself. Both ceilings are inclusive: with 90 bytes retained and a total of
    // 100, a text of 10 passes and one of 11 is refused.
    std::uint64_t total = 0;
    if (text.size() <= limits_.generated_string_bytes && !core::add_wraps(retained_, text.size(), &total) &&
        total <= limits_.total_generated_string_bytes) {
      retained_ = total;
      return {};
    }
    return refuse(text);
  }
  DesignResult<void> charge_present(const std::optional<std::string_view>& text) {
    if (!text) return {};
    return charge(*text);
  }

 private:
  [[gnu::noinline]] DesignResult<void> refuse(std::string_view text) {
    // The length is tested first, so a text that breaks both ceilings is reported under
    // component_pin_signal_bytes.
    if (text.size() > limits_.generated_string_bytes) {
      return std::unexpected(limit_exceeded(kComponentsPhase, "component_pin_signal_bytes", text.size(),
                                            limits_.generated_string_bytes));
    }
    std::uint64_t total = 0;
    if (core::add_wraps(retained_, text.size(), &total)) {
      return std::unexpected(arithmetic_overflow(kComponentsPhase, "component_pin_signal_retained_bytes", kCheckedAdd));
    }
    retained_ = total;
    if (retained_ > limits_.total_generated_string_bytes) {
      return std::unexpected(limit_exceeded(kComponentsPhase, "component_pin_signal_retained_bytes", retained_,
                                            limits_.total_generated_string_bytes));
    }
    return {};
  }

  const project::DesignLimits& limits_;
  std::uint64_t retained_;
};

// Pins of parts that are not placed, taken from the last part's symbol in its display mode.
DesignResult<void> infer_missing_part_pins(std::vector<ManagedPin>& pins,
                                           std::span<const std::int32_t> seen_parts,
                                           const ComponentPinPart& last, SignalBytes& bytes) {
  // Holds the designators listed so far; inferred pins are added as they come, so a second common
  // pin with the same designator is dropped too.
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> designators;
  if (!platform::try_allocating([&] {
    for (const ManagedPin& pin : pins) designators.insert(pin.pin_designator);
  })) {
    return std::unexpected(allocation_failed(kComponentsPhase, "component_managed_pins", pins.size()));
  }
  for (const ComponentRawPin& raw : last.raw_pins) {
    // seen_parts must be ascending for this search. A symbol pin whose owning part was already
    // visited is skipped, or that part's pins could be listed twice.
    if (std::binary_search(seen_parts.begin(), seen_parts.end(), raw.owner_part_id)) continue;
    if (last.display_mode_count > 1 && raw.owner_part_display_mode != last.display_mode) continue;
    if (raw.owner_part_id == 0 && designators.contains(raw.designator)) continue;
    if (auto r = bytes.charge(raw.uid); !r) return r;
    if (auto r = bytes.charge(raw.name); !r) return r;
    ManagedPin pin;
    pin.uid = raw.uid;
    pin.name = raw.name;
    pin.component_designator = last.designator;
    pin.pin_designator = raw.designator;
    pin.physical_document = last.document;
    pin.logical_document = last.logical_file_name;
    pin.room = last.room;
    // The inferred pin takes the id of the last part, not its owner's: with parts 1 and 2 placed
    // and 2 the last, a pin of part 3 gets 2.
    pin.part_id = last.part_id;
    pin.location_x = raw.location_x;
    pin.location_y = raw.location_y;
    pin.inferred = true;
    pin.common = raw.owner_part_id == 0;
    if (auto r = push_item(pins, std::move(pin), kComponentsPhase, "component_managed_pins"); !r) return r;
    if (!platform::try_allocating([&] {
      designators.insert(pins.back().pin_designator);
    })) {
      return std::unexpected(allocation_failed(kComponentsPhase, "component_managed_pins", 1));
    }
  }
  return {};
}

struct CommonGroup {
  std::size_t representative = 0;
  bool conflicting = false;
};
// The same designator in two physical documents makes two groups, so signals are not shared across
// documents.
struct CommonKey {
  std::string_view document;
  std::string_view designator;
  bool operator==(const CommonKey&) const = default;
};
using CommonKeyHash = core::TextMembersHash<&CommonKey::document, &CommonKey::designator>;

// Common pins without a global signal take the one their copies agree on; other pins without
// one fall back to their local signal.
DesignResult<void> share_common_signals(std::vector<ManagedPin>& pins, SignalBytes& bytes) {
  // Only a pin without a global signal is given one or loses its local signal, and only such a
  // pin charges a text: a component whose every pin has one is left as it is.
  if (std::all_of(pins.begin(), pins.end(), [](const ManagedPin& pin) { return pin.global_signal.has_value(); })) {
    return {};
  }
  std::unordered_map<CommonKey, CommonGroup, CommonKeyHash> groups;
  auto grouped = allocating_step(
      [&]() -> DesignResult<void> {
        groups.reserve(pins.size());
        for (std::size_t i = 0; i < pins.size(); ++i) {
          const ManagedPin& pin = pins[i];
          if (!pin.common || !pin.global_signal) continue;
          const auto [group, inserted] = groups.try_emplace({pin.physical_document, pin.pin_designator}, CommonGroup{i});
          // Comparing with the first copy is enough: if all equal it, all agree. Copies with GND,
          // GND and none give the third pin GND; with GND, VCC and none the group is in conflict
          // and the third gets no signal.
          if (!inserted && *pins[group->second.representative].global_signal != *pin.global_signal) {
            group->second.conflicting = true;
          }
        }
        return {};
      },
      [&] { return allocation_failed(kComponentsPhase, "component_common_pin_signals", pins.size()); });
  if (!grouped) return platform::forward_error(grouped);
  std::vector<std::pair<std::size_t, std::size_t>> assignments;
  std::vector<std::size_t> clear_local;
  std::vector<std::size_t> fallback;
  // Each of the three lists has room for all the pins, so the loop that fills them appends without
  // allocating.
  if (auto r = reserve_items(assignments, pins.size(), kComponentsPhase, "component_common_pin_assignments"); !r) return r;
  if (auto r = reserve_items(clear_local, pins.size(), kComponentsPhase, "component_common_pin_clear_local"); !r) return r;
  if (auto r = reserve_items(fallback, pins.size(), kComponentsPhase, "component_pin_local_signal_fallback"); !r) return r;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const ManagedPin& pin = pins[i];
    if (pin.global_signal) continue;
    if (pin.common) {
      const auto group = groups.find({pin.physical_document, pin.pin_designator});
      if (group != groups.end() && !group->second.conflicting) {
        assignments.emplace_back(i, group->second.representative);
      } else {
        // There is no agreed signal to take, so the pin's local signal is removed as well and it
        // ends with neither.
        clear_local.push_back(i);
      }
    } else if (pin.local_signal) {
      fallback.push_back(i);
    }
  }
  const auto representative_absent = [] {
    return invariant_failed(kComponentsPhase, "common-pin signal representative is absent");
  };
  const auto fallback_absent = [] { return invariant_failed(kComponentsPhase, "non-common local signal fallback is absent"); };
  // Both lists are charged in full before any signal is written, so a refused text leaves the pins
  // as they were.
  for (const auto& [pin, representative] : assignments) {
    if (!pins[representative].global_signal) return std::unexpected(representative_absent());
    if (auto r = bytes.charge_present(pins[representative].global_signal); !r) return r;
  }
  for (const std::size_t pin : fallback) {
    if (!pins[pin].local_signal) return std::unexpected(fallback_absent());
    if (auto r = bytes.charge_present(pins[pin].local_signal); !r) return r;
  }
  // A representative had a global signal from the start, so it is never itself a target and the
  // order of these writes does not matter.
  for (const auto& [pin, representative] : assignments) {
    if (!pins[representative].global_signal) return std::unexpected(representative_absent());
    pins[pin].global_signal = pins[representative].global_signal;
  }
  for (const std::size_t pin : fallback) {
    if (!pins[pin].local_signal) return std::unexpected(fallback_absent());
    pins[pin].global_signal = pins[pin].local_signal;
  }
  for (const std::size_t pin : clear_local) pins[pin].local_signal.reset();
  return {};
}

// The pins in managed pin order; a pin is a row of views, and is moved once, into its place.
DesignResult<void> in_managed_order(std::vector<ManagedPin>& pins) {
  if (pins.size() < 2) return {};
  auto compare = [](const ManagedPin& a, const ManagedPin& b) { return compare_managed_pins(a, b); };
  return fallible_introsort_by_position(std::span<ManagedPin>(pins), sort_depth_budget(pins.size()), compare);
}

}  // namespace

DesignResult<ComponentBodyEvidence> build_component_body_evidence(std::span<const ComponentPinPart> parts,
                                                                  const project::DesignLimits& limits,
                                                                  std::uint64_t retained_signal_bytes) {
  ComponentBodyEvidence evidence;
  if (parts.empty()) return evidence;
  if (parts.size() > limits.component_body_evidence) {
    return std::unexpected(
        limit_exceeded(kComponentsPhase, "component_body_evidence", parts.size(), limits.component_body_evidence));
  }
  auto ordered = order_managed_parts(parts);
  if (!ordered) return platform::forward_error(ordered);
  const ComponentPinPart& first = *ordered->front();
  const ComponentPinPart& last = *ordered->back();
  // An upper bound on the pins: the active ones plus every symbol pin of the last part, whether or
  // not inference will run. Active counts of 4 and 3 with 8 raw pins give 15, which is what the
  // limit is checked against.
  std::uint64_t capacity = 0;
  for (const ComponentPinPart* part : *ordered) {
    if (core::add_wraps(capacity, part->active_pins.size(), &capacity)) {
      return std::unexpected(arithmetic_overflow(kComponentsPhase, "component_pin_count", "count"));
    }
  }
  if (core::add_wraps(capacity, last.raw_pins.size(), &capacity)) {
    return std::unexpected(arithmetic_overflow(kComponentsPhase, "component_pin_count", "count"));
  }
  if (capacity > limits.component_body_evidence) {
    return std::unexpected(
        limit_exceeded(kComponentsPhase, "component_body_evidence", capacity, limits.component_body_evidence));
  }
  SignalBytes bytes(limits, retained_signal_bytes);
  for (const ComponentPinPart* part : *ordered) {
    for (const ComponentActivePin& pin : part->active_pins) {
      if (auto r = bytes.charge(pin.uid); !r) return platform::forward_error(r);
      if (auto r = bytes.charge(pin.name); !r) return platform::forward_error(r);
      // The loop below needs its three signals as one type, so the local text becomes an optional
      // view, without a copy.
      const std::optional<std::string_view> local =
          pin.local_signal ? std::optional<std::string_view>(*pin.local_signal) : std::nullopt;
      for (const std::optional<std::string_view>& signal : {pin.owner_net, local, pin.global_signal}) {
        if (auto r = bytes.charge_present(signal); !r) return platform::forward_error(r);
      }
    }
  }
  auto managed = build_managed_pins(*ordered, capacity, parts.size());
  if (!managed) return platform::forward_error(managed);
  std::vector<ManagedPin> pins = std::move(managed->pins);
  const std::size_t placed = pins.size();
  // Pins are inferred only when fewer parts are placed than the first part declares: 2 parts
  // against a part_count of 3 qualify, 3 against 3 do not. The cast keeps the comparison signed,
  // so a zero or negative part_count infers nothing.
  if (static_cast<std::int64_t>(parts.size()) < first.part_count && !last.raw_pins.empty()) {
    if (auto r = infer_missing_part_pins(pins, managed->visited_part_ids, last, bytes); !r) {
      return platform::forward_error(r);
    }
  }
  if (auto r = share_common_signals(pins, bytes); !r) return platform::forward_error(r);
  // The pins of one part were put in managed pin order as they were made, and a few pins that
  // one sort put in order are left as they are by the next; sharing signals moves none.
  const bool in_order = parts.size() == 1 && pins.size() == placed && pins.size() <= kInsertionSortedItems;
  if (!in_order) {
    if (auto r = in_managed_order(pins); !r) return platform::forward_error(r);
  }

  const std::size_t n = pins.size();
  std::vector<bool> duplicate;
  if (n >= 2) {
    if (!platform::try_allocating([&] {
      duplicate.assign(n, false);
    })) {
      return std::unexpected(allocation_failed(kComponentsPhase, "component_duplicate_pins", n));
    }
    // Within one component designator, equal pin designators stand together after the sort, so the
    // inner loop can stop at the first different one. Placed pins sort before inferred ones, so of
    // a matching pair the placed pin stays.
    for (std::size_t i = 0; i + 1 < n; ++i) {
      // A flagged pin is not compared with later ones, so a pin that matches only a dropped pin is
      // kept.
      if (duplicate[i]) continue;
      for (std::size_t j = i + 1; j < n; ++j) {
        auto same = naming::compare_alpha_numeric(pins[j].pin_designator, pins[i].pin_designator);
        if (!same) return platform::forward_error(same);
        if (*same != 0) break;
        // One matching signal is enough, and two absent signals compare equal: pins with global
        // signals A and B and no local signals count as duplicates.
        if (pins[j].global_signal == pins[i].global_signal || pins[j].local_signal == pins[i].local_signal) {
          duplicate[j] = true;
        }
      }
    }
  }
  const auto flagged = static_cast<std::size_t>(std::count(duplicate.begin(), duplicate.end(), true));
  if (flagged > 0) {
    if (auto r = reserve_items(evidence.duplicate_sources, flagged, kComponentsPhase, "component_duplicate_pin_sources");
        !r) {
      return platform::forward_error(r);
    }
    // The pins kept close up in their order where the duplicates stood.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (duplicate[i]) {
        // A duplicate with ordinal 0 is dropped but not recorded, so duplicate_sources may hold
        // fewer rows than were flagged.
        if (pins[i].source_ordinal != 0) {
          evidence.duplicate_sources.push_back({pins[i].physical_document, pins[i].source_ordinal});
        }
        continue;
      }
      // With only the middle of three pins flagged, pin 2 moves into slot 1 and the tail from slot
      // 2 is erased. The test avoids moving a pin onto itself.
      if (kept != i) pins[kept] = std::move(pins[i]);
      ++kept;
    }
    pins.erase(pins.begin() + static_cast<std::ptrdiff_t>(kept), pins.end());
  }
  evidence.pins = std::move(pins);
  return evidence;
}

}  // namespace norvex::design::internal::components_parts
