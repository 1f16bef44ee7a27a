/*
 * Works out which component pins each flat net joins, by tracing every compiled terminal back to a
 * pin record in the source documents. Component records are first gathered per logical document,
 * then their pins are filed as candidates under the physical document and pin handle, and the
 * resolver looks each terminal up there. A terminal that cannot be traced leaves an issue and
 * costs its net the partition, while a failed step ends the whole build with an error. Conflicts
 * between nets are settled last, over the finished partitions.
 */
#include "design/prepared_parent_interface/terminal_partitions.hpp"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/budget.hpp"
#include "design/compiled_design/harness_linked_flat_net.hpp"
#include "design/prepared_parent_interface/flat_net_membership.hpp"
#include "design/prepared_parent_interface/parent_sheet_interface.hpp"
#include "design/source/source_fields.hpp"
#include "design/source/source_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::prepared_parent_interface {

namespace {

using compiled_design::CompiledDesign;
using compiled_design::CompiledNetRow;
using compiled_design::CompiledNetTerminal;
using sch::schdoc::ObjectHandle;
using HandlePair = std::pair<std::uint64_t, std::uint64_t>;

struct PinSource {
  ObjectHandle handle;
  // Empty when the pin has no identity; it then matches only a terminal that names no pin id.
  std::string pin_unique_id;
};

// A bound component record of a source document.
struct ComponentSource {
  // A view into the source record's text, so the documents must outlive this; the result takes a
  // copy.
  std::string_view unique_id;
  std::vector<PinSource> pins;
  ObjectHandle handle;
};

// Component source ordinal to the bound component record there.
using DocumentComponents = std::map<std::uint64_t, ComponentSource>;

// One component body that holds a pin record: the evidence row and the pin's place in its
// component.
struct PinCandidate {
  // The three pointers lead into the evidence and the gathered documents, which must stay
  // unchanged while candidates are in use.
  const assembly_parts::evidence::PreparedComponentBody* body;
  const ComponentSource* source;
  const PinSource* pin;
};

// Gives a handle an order, by document and then serial, so that it can be part of a map key.
HandlePair handle_pair(const ObjectHandle& handle) { return {handle.document_id, handle.serial}; }

// The bound component records of one source document under the ordinal the compile gives them:
// every Component record counts, bound or not, FileHeader records first, and the compile
// numbers them from one.
DesignResult<DocumentComponents> document_components(const source::SourceView& view) {
  auto bindings = source::bind_component_fields(*view.document, *view.source_ignore);
  if (!bindings) return platform::forward_error(bindings);
  auto pin_identities = source::build_pin_identity_state(*view.document, *view.source_ignore, *bindings);
  if (!pin_identities) return platform::forward_error(pin_identities);
  std::unordered_map<ObjectHandle, std::size_t, sch::schdoc::ObjectHandleHash> by_handle;
  for (std::size_t i = 0; i < bindings->size(); ++i) by_handle.insert_or_assign((*bindings)[i].component.handle, i);

  DocumentComponents components;
  std::uint64_t ordinal = 0;
  source::SourceRecordWalk walk(*view.document);
  while (const auto item = walk.next(false)) {
    if (item->record->variant() != sch::SchRecordVariant::Component) continue;
    // Counted before the binding is looked up, so that unbound records keep their number: of three
    // records with the second unbound, the map holds 1 and 3.
    ++ordinal;
    const auto bound = by_handle.find(item->handle);
    if (bound == by_handle.end()) continue;
    const source::ComponentFields& binding = (*bindings)[bound->second];
    // Each binding serves one record; a further record with the same handle would be counted but
    // not stored.
    by_handle.erase(bound);
    ComponentSource component;
    const auto& unique_id = item->record->common().unique_id;
    if (unique_id.has_value()) component.unique_id = unique_id.view();
    component.handle = item->handle;
    if (auto reserved = reserve_items(component.pins, binding.pins.size(), "prepared_design", "component_pins");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const source::SourceField& pin : binding.pins) {
      const auto identity = pin_identities->find(pin.handle);
      component.pins.push_back({pin.handle, identity == pin_identities->end() ? std::string() : identity->second});
    }
    components.insert_or_assign(ordinal, std::move(component));
  }
  return components;
}

// Traces the terminals of one net at a time. It holds references to the design, the evidence and
// the candidates, so all three must outlive it.
class TerminalResolver {
 public:
  TerminalResolver(const CompiledDesign& design, const assembly_parts::evidence::PreparedSourceEvidence& evidence,
                   const std::map<std::pair<std::string_view, HandlePair>, std::vector<PinCandidate>>& candidates)
      : design_(design), evidence_(evidence), candidates_(candidates) {
    for (std::size_t i = 0; i < design.physical_documents.size(); ++i) {
      // With a repeated id the first document is kept, as emplace does not replace.
      physical_.emplace(design.physical_documents[i].id, i);
    }
    for (std::size_t i = 0; i < design.logical_documents.size(); ++i) logical_.emplace(design.logical_documents[i].id, i);
  }

  // Resolves the net's terminals into the result; whether every one resolved.
  bool resolve_net(const CompiledNetRow& net, TerminalPartitions& result, std::set<TerminalKey>& keys) const {
    std::map<std::string_view, std::string_view> terminal_items;
    for (const auto& item : net.items) {
      if (item.kind == "terminal") terminal_items.try_emplace(item.id, item.physical_document_id);
    }
    // One failure does not stop the loop: the remaining terminals still add their rows and issues,
    // and only the returned value tells that the net is incomplete.
    bool complete = true;
    for (const CompiledNetTerminal& terminal : net.terminals) {
      const std::string_view issue = resolve(net, terminal_items, terminal, result, keys);
      if (issue.empty()) continue;
      result.issues.emplace_back(issue);
      complete = false;
    }
    return complete;
  }

 private:
  // The issue that stops the terminal, or nothing once its member row is added.
  std::string_view resolve(const CompiledNetRow& net, const std::map<std::string_view, std::string_view>& terminal_items,
                           const CompiledNetTerminal& terminal, TerminalPartitions& result,
                           std::set<TerminalKey>& keys) const {
    std::string_view physical_id;
    // The terminal's own item decides its physical document; without one, a net lying on a single
    // document settles it. With two or more documents the choice would be a guess, so the terminal
    // is given up.
    if (const auto item = terminal_items.find(terminal.id); item != terminal_items.end() && !item->second.empty()) {
      physical_id = item->second;
    } else if (net.physical_document_ids.size() == 1) {
      physical_id = net.physical_document_ids.front();
    } else {
      return kTerminalOccurrenceUnavailable;
    }
    const auto physical = physical_.find(physical_id);
    if (physical == physical_.end()) return kTerminalOccurrenceUnavailable;
    const auto logical = logical_.find(design_.physical_documents[physical->second].logical_document_id);
    if (logical == logical_.end()) return kTerminalOccurrenceUnavailable;
    const std::int64_t ordinal = design_.logical_documents[logical->second].ordinal;
    // Checked before the cast below, which would turn -1 into a huge unsigned ordinal.
    if (ordinal < 0) return kTerminalOccurrenceUnavailable;

    const auto pin = evidence_.active_source_pins.find({static_cast<std::uint64_t>(ordinal), terminal.pin_source_ordinal});
    if (pin == evidence_.active_source_pins.end()) return kIncompleteTerminalSource;
    // The physical document is part of the key because bodies in different physical documents can
    // share one source pin handle.
    const auto listed = candidates_.find({physical_id, handle_pair(pin->second)});
    if (listed == candidates_.end()) return kIncompleteTerminalSource;
    const PinCandidate* chosen = nullptr;
    std::size_t matches = 0;
    for (const PinCandidate& candidate : listed->second) {
      // An empty id on the terminal filters nothing. If two bodies hold the pin, a component id
      // matching one of them leaves one match, while a terminal with both ids empty matches both
      // and is ambiguous.
      if (!terminal.component_uid.empty()) {
        if (candidate.source->unique_id != terminal.component_uid) continue;
        if (!terminal.pin_uid.empty() && candidate.pin->pin_unique_id != terminal.pin_uid) continue;
      } else if (!terminal.pin_uid.empty() && candidate.pin->pin_unique_id != terminal.pin_uid) {
        continue;
      }
      // Counting goes on after the first match, since a second one must be noticed.
      if (matches++ == 0) chosen = &candidate;
    }
    if (matches == 0) return kIncompleteTerminalSource;
    if (matches > 1) return kTerminalSourceAmbiguous;
    if (terminal.pin.empty()) return kHardwareDesignationUnavailable;

    TerminalMemberRow row;
    row.net_id = net.id;
    row.member = TerminalSourceMember{chosen->body->prepared_component_key,
                                      chosen->body->prepared_physical_key,
                                      chosen->body->prepared_logical_key,
                                      std::string(chosen->source->unique_id),
                                      chosen->source->handle,
                                      chosen->pin->pin_unique_id,
                                      terminal.pin,
                                      terminal.pin_name};
    row.pin_handle = pin->second;
    // Two terminals with the same component and pin designation become one key here, though each
    // adds its own member row.
    keys.insert(TerminalKey{chosen->body->prepared_component_key, terminal.pin});
    result.terminal_members.push_back(std::move(row));
    return {};
  }

  const CompiledDesign& design_;
  const assembly_parts::evidence::PreparedSourceEvidence& evidence_;
  const std::map<std::pair<std::string_view, HandlePair>, std::vector<PinCandidate>>& candidates_;
  std::map<std::string_view, std::size_t, std::less<>> physical_;
  std::map<std::string_view, std::size_t, std::less<>> logical_;
};

}  // namespace

DesignResult<TerminalPartitions> build_terminal_partitions(const CompiledDesign& design,
                                                           std::span<const source::SourceView> views,
                                                           const assembly_parts::evidence::PreparedSourceEvidence& evidence) {
  TerminalPartitions result;

  std::map<std::string_view, DocumentComponents, std::less<>> documents;
  for (const auto& document : design.logical_documents) {
    // The document's ordinal is also its index in the views. A document outside them is skipped,
    // and bodies that refer to it are reported as unavailable below.
    if (document.ordinal < 0 || static_cast<std::uint64_t>(document.ordinal) >= views.size()) continue;
    auto components = document_components(views[static_cast<std::size_t>(document.ordinal)]);
    if (!components) return platform::forward_error(components);
    documents.insert_or_assign(document.id, std::move(*components));
  }

  // The result's two long lists are sized once, at most a row per body and per flat terminal.
  if (auto reserved = reserve_items(result.component_sources, evidence.prepared_component_bodies.size(),
                                    "prepared_design", "component_sources");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // An upper bound: nets skipped later and terminals that fail to resolve add no rows.
  std::size_t flat_terminals = 0;
  for (const CompiledNetRow& net : design.nets) {
    if (net.scope == "compiled_flat") flat_terminals += net.terminals.size();
  }
  if (auto reserved = reserve_items(result.terminal_members, flat_terminals, "prepared_design", "terminal_members");
      !reserved) {
    return platform::forward_error(reserved);
  }

  // The text in each key is a view of a body's physical key, held by the evidence.
  std::map<std::pair<std::string_view, HandlePair>, std::vector<PinCandidate>> candidates;
  for (const auto& body : evidence.prepared_component_bodies) {
    const ComponentSource* source = nullptr;
    if (const auto document = documents.find(body.prepared_logical_key); document != documents.end()) {
      if (const auto found = document->second.find(body.component_source_ordinal); found != document->second.end()) {
        source = &found->second;
      }
    }
    if (source == nullptr) {
      // The set names a component once, but the issue is added per body: two bodies without a
      // source give one name and two issues.
      result.unavailable_components.insert(body.prepared_component_key);
      result.issues.emplace_back(kComponentSourceUnavailable);
      continue;
    }
    for (const PinSource& pin : source->pins) {
      // Several bodies may file the same pin; all are kept, and the terminal's ids choose between
      // them later.
      candidates[{body.prepared_physical_key, handle_pair(pin.handle)}].push_back({&body, source, &pin});
    }
    result.component_sources.push_back({body.prepared_component_key, body.prepared_physical_key,
                                        body.prepared_logical_key, std::string(source->unique_id), source->handle});
  }

  const compiled_design::HarnessLinkedFlatNets label_recoveries(design);
  ParentSheetInterface parent_interfaces(design, views, evidence.parent_interface_rows);
  const TerminalResolver resolver(design, evidence, candidates);
  for (const CompiledNetRow& net : design.nets) {
    // Nets of another scope and label recovery nets are passed over without an issue.
    if (net.scope != "compiled_flat" || compiled_design::is_label_recovery_net(label_recoveries, net)) continue;
    auto interface = parent_interfaces.is_parent_interface_net(net);
    if (!interface) return platform::forward_error(interface);
    // Tested before the terminals are looked at, so a parent interface net without terminals
    // raises no issue.
    if (*interface) continue;
    if (net.terminals.empty()) {
      result.issues.emplace_back(kTerminalFreePartition);
      continue;
    }
    std::set<TerminalKey> keys;
    // The partition is stored only when every terminal resolved. A net with three terminals of
    // which one fails leaves two member rows, one issue and no partition.
    if (resolver.resolve_net(net, result, keys)) result.partitions.insert_or_assign(net.id, std::move(keys));
  }

  // Needs every partition in place, since a conflict may lie between the first net and the last.
  // Only partitions are erased; the member rows of a net taken out remain in the result.
  resolve_flat_net_membership(result.partitions, result.issues);
  return result;
}

}  // namespace norvex::design::prepared_parent_interface
