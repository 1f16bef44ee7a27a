/*
 * Finds the net that one leaf of a harness type reaches from a harness component, by following the
 * leaf's path through connectors, their entries and the components those entries lead to. The walk
 * keeps its own stack of frames instead of recursing, and a finished frame hands its outcome to
 * the one below it. Outcomes merge into no net, one net, or a conflict when anchors disagree. Work
 * is charged to the compile state as it is done, and a refused charge or a stale anchor ends the
 * walk with an error.
 */
#include "design/internal/local_aggregate/compiler_parts/connected_members.hpp"

#include <algorithm>
#include <set>

#include "design/internal/allocation_site.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/netlist/netlist_contract.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

// Merges another outcome into this one. Unresolved changes nothing and a conflict, once reached,
// stays. Net 4 with net 4 remains net 4, while net 4 with net 7 becomes a conflict whose net is 0
// and means nothing.
void ConnectedMemberOutcome::combine(const ConnectedMemberOutcome& part) {
  if (kind == Kind::Conflicting || part.kind == Kind::Unresolved) return;
  if (part.kind == Kind::Conflicting) {
    *this = part;
    return;
  }
  if (kind == Kind::Unresolved) {
    *this = part;
  } else if (net != part.net) {
    *this = {Kind::Conflicting, 0};
  }
}

namespace {

using Outcome = ConnectedMemberOutcome;

// Two absent indexes agree, but an absent one does not agree with index 0.
bool indexes_agree(const std::optional<std::uint64_t>& source, const ResolvedHarnessLeaf& leaf) {
  return source == leaf.member_index;
}

// One leaf's walk: the (component, position) pairs met so far, looked up in a set.
class MemberWalk {
 public:
  MemberWalk(AggregateCompileState& state, const std::vector<LocalNet>& nets, ConnectedMemberContext& members,
             const ResolvedHarnessLeaf& leaf, ConnectionReferences& references)
      : state_(state), nets_(nets), members_(members), leaf_(leaf), references_(references) {}

  // Answers at once when the first call needs no frame, as for a masked component or a path of one
  // step. Otherwise it steps until the stack is empty, when `finish` has set `result_`.
  DesignResult<Outcome> run(std::uint64_t component) {
    auto first = enter(component, 0);
    if (!first) return platform::forward_error(first);
    if (!first->pushed) return first->outcome;
    while (!stack_.empty()) {
      auto stepped = step();
      if (!stepped) return platform::forward_error(stepped);
    }
    return result_;
  }

 private:
  // A call that walks the connectors of component `c` at position `p`.
  struct Frame {
    std::uint64_t component = 0;
    std::uint64_t position = 0;
    std::size_t connector = 0;  // position in the component's connector list
    std::size_t entry = 0;      // position in `entries`
    // Set once the entries of this connector have been looked up and charged, so that later steps
    // on it do neither again.
    bool connector_counted = false;
    std::vector<std::uint64_t> entries;  // the connector's entries named like the step
    bool in_entry = false;  // walking the components an inner entry leads to
    std::size_t next_component = 0;
    // What the connectors have given so far; `entry_outcome` holds the current inner entry alone
    // until its components are used up.
    Outcome call;
    Outcome entry_outcome;
  };

  std::uint64_t path_length() const { return leaf_.path.size(); }

  // A call started: its answer, or a frame pushed that will give it.
  struct Started {
    // Final when `pushed` is false; otherwise a placeholder, as the frame's answer arrives through
    // `finish`.
    Outcome outcome;
    bool pushed = false;
  };

  // Starts the call for (c, p).
  DesignResult<Started> enter(std::uint64_t c, std::uint64_t p) {
    const HarnessComponent& component = members_.context->components[c];
    if (component.masked) return Started{};
    if (auto counted = state_.cross_reference(); !counted) return platform::forward_error(counted);
    // A pair met before adds nothing, which ends cycles and keeps a component reached by two ways
    // from being walked twice. The position is part of the key, so component 3 at position 0 and
    // again at position 1 are two calls.
    if (visited_.contains({c, p})) return Started{};
    // A first visit thus costs two references and a repeated one costs one.
    if (auto counted = state_.cross_reference(); !counted) return platform::forward_error(counted);
    // The caller's list gets the same pairs as the set, in the order of first visit; masked
    // components are left out.
    auto noted = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("connected_member_visits", 1);
      visited_.emplace(c, p);
      references_.emplace_back(c, p);
      return {};
    });
    if (!noted) return platform::forward_error(noted);
    // A path of one step has no inner level, so it is answered here without a frame.
    if (p == 0 && path_length() == 1) {
      auto outcome = direct(component);
      if (!outcome) return platform::forward_error(outcome);
      return Started{*outcome, false};
    }
    if (auto pushed = push_item(stack_, Frame{.component = c, .position = p}, kLocalAggregatePhase,
                                "connected_member_visits");
        !pushed) {
      return platform::forward_error(pushed);
    }
    return Started{Outcome{}, true};
  }

  // Charges one reference per anchor a lookup found (one when it found none).
  DesignResult<void> charge_found(std::size_t found) {
    return state_.cross_reference(std::max<std::uint64_t>(found, 1));
  }

  // A one-step leaf at the component itself: every anchor on one of its connectors whose entry
  // names the leaf.
  DesignResult<Outcome> direct(const HarnessComponent& component) {
    std::vector<std::uint64_t> rows;
    const std::string_view first_name = leaf_.path.front().entry_name;
    // The anchors of entries named like the leaf's first step, and of entries carrying a range.
    for (const std::uint64_t c : component.connectors) {
      const std::vector<std::uint64_t> found = members_.anchors_named(c, first_name);
      if (auto counted = charge_found(found.size()); !counted) return platform::forward_error(counted);
      rows.insert(rows.end(), found.begin(), found.end());
    }
    // Goes through the anchors by position rather than connector by connector, so the order of the
    // connectors does not decide which one is tested first.
    std::sort(rows.begin(), rows.end());
    Outcome outcome;
    for (const std::uint64_t r : rows) {
      const HarnessAnchor& anchor = members_.connected_scalar_anchors[r];
      const AggregateConnectorEntry& entry = state_.source->connectors[anchor.connector].entries[anchor.entry];
      const bool ranged = classify_interface_name(entry.name) == InterfaceAdmission::Range;
      if (!ranged) {
        if (auto tested = state_.name_test(); !tested) return platform::forward_error(tested);
        // An entry with another name is passed over; it is no conflict.
        if (!names_match(entry.name, first_name)) continue;
      }
      auto source = resolve_connected_scalar_anchor(nets_, entry, anchor.net, anchor.endpoint);
      if (!source) return platform::forward_error(source);
      bool agrees = true;
      bool check_path = true;
      // An entry with a range or a harness type must agree on the member index, present or absent,
      // and on the path. A plain entry is enough by its name when the leaf has no index; when the
      // leaf has index 3, the item must have index 3 and the path must agree too.
      if (ranged || !entry.harness_type.empty()) {
        agrees = indexes_agree((*source)->member_index, leaf_);
      } else if (!leaf_.member_index) {
        check_path = false;
      } else {
        agrees = (*source)->member_index == leaf_.member_index;
      }
      if (agrees && check_path) {
        const auto& path = (*source)->harness_entries_path;
        agrees = path.size() == 1;
        if (agrees) {
          if (auto tested = state_.name_test(); !tested) return platform::forward_error(tested);
          agrees = names_match(path.front(), first_name);
        }
      }
      // One disagreeing anchor settles the answer, so the anchors after it are neither resolved
      // nor charged.
      if (!agrees) return Outcome{Outcome::Kind::Conflicting, 0};
      outcome.combine({Outcome::Kind::Resolved, anchor.net});
    }
    return outcome;
  }

  // The anchors of the entry at the end of the leaf's path.
  DesignResult<Outcome> last_level(std::uint64_t connector, std::uint64_t e, std::uint64_t p) {
    const AggregateConnectorEntry& entry = state_.source->connectors[connector].entries[e];
    const std::vector<std::uint64_t> rows = members_.anchors_of_entry(connector, e);
    if (auto counted = charge_found(rows.size()); !counted) return platform::forward_error(counted);
    Outcome outcome;
    const std::uint64_t length = path_length();
    for (const std::uint64_t r : rows) {
      const HarnessAnchor& anchor = members_.connected_scalar_anchors[r];
      auto source = resolve_connected_scalar_anchor(nets_, entry, anchor.net, anchor.endpoint);
      if (!source) return platform::forward_error(source);
      // A plain entry for a leaf without an index was already matched by name, so its item's path
      // is not compared.
      bool accepted = entry.harness_type.empty() && !leaf_.member_index;
      if (!accepted) {
        const auto& path = (*source)->harness_entries_path;
        accepted = indexes_agree((*source)->member_index, leaf_) && path.size() == length - p;
        for (std::size_t k = 0; accepted && k < path.size(); ++k) {
          if (auto tested = state_.name_test(); !tested) return platform::forward_error(tested);
          // The item's path runs last step first and the leaf's first step first, so the leaf is
          // read from its end. With a path of 3 steps and p at 2, the item must hold one step,
          // compared with the leaf's step 2.
          accepted = names_match(path[k], leaf_.path[length - 1 - k].entry_name);
        }
      }
      // A conflict does not end this loop: the remaining anchors are still resolved and charged.
      outcome.combine(accepted ? Outcome{Outcome::Kind::Resolved, anchor.net} : Outcome{Outcome::Kind::Conflicting, 0});
    }
    return outcome;
  }

  // Hands a finished call's outcome to its caller.
  void finish(const Outcome& outcome) {
    // Expects the finished frame to be popped already, so an empty stack means that the first call
    // has ended.
    if (stack_.empty()) {
      result_ = outcome;
    } else {
      stack_.back().entry_outcome.combine(outcome);
    }
  }

  // Does one small move of the top frame and returns: visit the next component of an open inner
  // entry, close that entry, leave a finished component, look up a connector's entries, go to the
  // next connector, or take one entry.
  DesignResult<void> step() {
    // Kept as a position because `enter` may push a frame and move the stack's storage, after
    // which `frame` must not be used.
    const std::size_t parent = stack_.size() - 1;
    Frame& frame = stack_.back();
    const HarnessComponent& component = members_.context->components[frame.component];
    if (frame.in_entry) {
      const auto& connector_entries = members_.context->connector_entry_connections[component.connectors[frame.connector]];
      const EntryConnection& connection = connector_entries[frame.entries[frame.entry]];
      if (frame.next_component < connection.components.size()) {
        if (auto counted = state_.cross_reference(); !counted) return counted;
        // The counter moves on before `enter`, so the frame resumes at the next component when the
        // child is done.
        const std::uint64_t child = connection.components[frame.next_component++];
        const std::uint64_t p = frame.position + 1;
        auto started = enter(child, p);  // a pushed frame gives its answer when it ends
        if (!started) return platform::forward_error(started);
        if (!started->pushed) stack_[parent].entry_outcome.combine(started->outcome);
        return {};
      }
      frame.in_entry = false;
      frame.call.combine(frame.entry_outcome);
      ++frame.entry;
      return {};
    }
    if (frame.connector >= component.connectors.size()) {
      // Copied out first, as `frame` is gone after the pop.
      const Outcome outcome = frame.call;
      stack_.pop_back();
      finish(outcome);
      return {};
    }
    const std::uint64_t connector = component.connectors[frame.connector];
    if (!frame.connector_counted) {
      // The connector's entries named like this step, found by name: one name test per entry
      // found (one when none is), instead of one per entry of the connector.
      if (auto counted = state_.cross_reference(); !counted) return counted;
      // The position is always inside the path: a frame goes deeper only while a further step
      // remains.
      auto named = members_.entries_named(*state_.source, connector, leaf_.path[frame.position].entry_name);
      if (!named) return platform::forward_error(named);
      if (auto tested = state_.name_test(std::max<std::uint64_t>(named->size(), 1)); !tested) return tested;
      frame.entries = std::move(*named);
      frame.connector_counted = true;
    }
    if (frame.entry >= frame.entries.size()) {
      ++frame.connector;
      frame.entry = 0;
      frame.connector_counted = false;
      return {};
    }
    const std::uint64_t e = frame.entries[frame.entry];
    // A masked entry is skipped with everything behind it, at no further charge.
    if (members_.context->connector_entry_connections[connector][e].masked) {
      ++frame.entry;
      return {};
    }
    // The last step is answered from the entry's own anchors; earlier steps go on into the
    // components it leads to.
    if (frame.position + 1 == path_length()) {
      auto outcome = last_level(connector, e, frame.position);
      if (!outcome) return platform::forward_error(outcome);
      frame.call.combine(*outcome);
      ++frame.entry;
      return {};
    }
    frame.in_entry = true;
    frame.next_component = 0;
    frame.entry_outcome = Outcome{};
    return {};
  }

  AggregateCompileState& state_;
  const std::vector<LocalNet>& nets_;
  ConnectedMemberContext& members_;
  const ResolvedHarnessLeaf& leaf_;
  ConnectionReferences& references_;
  // Belongs to one leaf's walk, so each leaf needs a new `MemberWalk`.
  std::set<std::pair<std::uint64_t, std::uint64_t>> visited_;
  std::vector<Frame> stack_;
  Outcome result_;
};

}  // namespace

// Checks that an anchor's net and endpoint positions still lead to the entry it was made for, and
// gives the net item at the endpoint's position. Each mismatch is a contract error rather than an
// unresolved member. The pointer leads into `nets`, so it must not be kept across a change to
// them.
DesignResult<const LocalNetItem*> resolve_connected_scalar_anchor(const std::vector<LocalNet>& nets,
                                                                   const AggregateConnectorEntry& entry,
                                                                   std::uint64_t net, std::uint64_t endpoint) {
  if (net >= nets.size()) return std::unexpected(netlist::netlist_contract_error("connected scalar anchor net was not retained"));
  const LocalNet& row = nets[net];
  if (endpoint >= row.endpoints.size()) {
    return std::unexpected(netlist::netlist_contract_error("connected scalar anchor endpoint was not retained"));
  }
  const LocalEndpoint& e = row.endpoints[endpoint];
  // A harness entry's endpoint records no point of its own; one that does must be the entry's.
  const local_scalar::EndpointLocation& place = e.place();
  const bool has_point = place.x.tag == 0 && place.y.tag == 0;
  // The point is compared only when both coordinates are recorded; role and uid must match in
  // either case.
  const bool same_point = !has_point || (place.x.value == entry.point.x && place.y.value == entry.point.y);
  if (e.endpoint_role != "harness_entry" || e.endpoint_object_id != entry.uid || !same_point) {
    return std::unexpected(netlist::netlist_contract_error("connected scalar anchor source occurrence changed"));
  }
  if (endpoint >= row.net_items.size()) {
    return std::unexpected(netlist::netlist_contract_error("connected scalar anchor source was not retained"));
  }
  return &row.net_items[endpoint];
}

DesignResult<ConnectedMemberOutcome> resolve_connected_member(AggregateCompileState& state,
                                                              const std::vector<LocalNet>& nets,
                                                              ConnectedMemberContext& members,
                                                              const ResolvedHarnessLeaf& leaf,
                                                              std::uint64_t component,
                                                              ConnectionReferences& references) {
  // The walk reads the first step without asking whether there is one, so an empty path is
  // answered here, with nothing charged and no reference added.
  if (leaf.path.empty()) return ConnectedMemberOutcome{};
  MemberWalk walk(state, nets, members, leaf, references);
  return walk.run(component);
}

}  // namespace norvex::design::internal::local_aggregate
