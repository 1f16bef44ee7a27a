#include "design/internal/source/source_ignore.hpp"
#include "design/internal/prepared_parent_interface/terminal_partitions.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/position_slots.hpp"
#include "core/sorted_name_map.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/harness_linked_flat_net.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/prepared_parent_interface/flat_net_membership.hpp"
#include "design/internal/prepared_parent_interface/parent_sheet_interface.hpp"
#include "core/seeded_hash.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_records.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::prepared_parent_interface {

namespace {

using compiled_design::CompiledDesign;
using compiled_design::CompiledNetRow;
using compiled_design::CompiledNetTerminal;
using compiled_design::CompiledPhysicalDocumentRow;
using sch::schdoc::ObjectHandle;
using HandlePair = std::pair<std::uint64_t, std::uint64_t>;

struct PinSource {
  ObjectHandle handle;
  // A view of the document's pin identity state, kept beside its components.
  std::string_view pin_unique_id;
};

// A bound component record of a source document.
struct ComponentSource {
  std::string_view unique_id;
  std::vector<PinSource> pins;
  ObjectHandle handle;
};

// Component source ordinal to the bound component record there, in ordinal order (the walk
// hands them out rising), and the pin identities the pins' views point into.
struct DocumentComponents {
  std::vector<std::pair<std::uint64_t, ComponentSource>> by_ordinal;
  source::PinIdentityState pin_identities;

  const ComponentSource* find(std::uint64_t ordinal) const {
    const auto found = std::lower_bound(by_ordinal.begin(), by_ordinal.end(), ordinal,
                                        [](const auto& entry, std::uint64_t wanted) { return entry.first < wanted; });
    return found == by_ordinal.end() || found->first != ordinal ? nullptr : &found->second;
  }
};

// One component body that holds a pin record: the evidence row and the pin's place in its
// component.
struct PinCandidate {
  const assembly_parts::evidence::PreparedComponentBody* body;
  const ComponentSource* source;
  const PinSource* pin;
};

HandlePair handle_pair(const ObjectHandle& handle) { return {handle.document_id, handle.serial}; }

// The pin records of every found body under the physical document it sits on and the pin's
// handle, in one list ordered by that key and then by body order; a terminal looks its key up
// in it instead of a tree holding a node and a list per pin. `physical_hash` is
// FirstIdIndex::hash_of the document's id.
struct KeyedCandidate {
  std::string_view physical_id;
  std::uint64_t physical_hash;
  HandlePair pin;
  PinCandidate candidate;
};

class PinCandidates {
 public:
  explicit PinCandidates(std::vector<KeyedCandidate> entries) : entries_(std::move(entries)) {
    std::stable_sort(entries_.begin(), entries_.end(), Less{});
    // The first entry of each key's run, found through a hashed table: a search of the sorted
    // list read an entry at each of its steps, far apart in a list of every placed pin.
    std::size_t runs = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) runs += i == 0 || !same_key(entries_[i - 1], entries_[i]) ? 1 : 0;
    core::reserve_bounded(runs_, runs);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (i > 0 && same_key(entries_[i - 1], entries_[i])) continue;
      runs_.insert(run_hash(entries_[i].pin, entries_[i].physical_hash), i,
                   [&](std::size_t p) { return same_key(entries_[p], entries_[i]); });
    }
  }

  // `physical_hash`: FirstIdIndex::hash_of(physical_id).
  std::span<const KeyedCandidate> find(std::string_view physical_id, std::uint64_t physical_hash, HandlePair pin) const {
    const auto is_key = [&](std::size_t p) { return entries_[p].pin == pin && entries_[p].physical_id == physical_id; };
    const auto first = runs_.find(run_hash(pin, physical_hash), is_key);
    if (!first) return {};
    std::size_t last = *first + 1;
    while (last < entries_.size() && is_key(last)) ++last;
    return {entries_.data() + *first, last - *first};
  }

 private:
  static bool same_key(const KeyedCandidate& a, const KeyedCandidate& b) {
    return a.pin == b.pin && a.physical_id == b.physical_id;
  }
  static std::uint64_t run_hash(HandlePair pin, std::uint64_t physical_hash) {
    core::WordHasher hasher;
    hasher.add(pin.first);
    hasher.add(pin.second);
    hasher.add(physical_hash);
    return core::spread_hash(hasher.finish());
  }

  // The handle first: it tells pins apart in a word or two, the page's id only breaks ties.
  struct Less {
    bool operator()(const KeyedCandidate& a, const KeyedCandidate& b) const {
      if (a.pin != b.pin) return a.pin < b.pin;
      return a.physical_id < b.physical_id;
    }
  };

  std::vector<KeyedCandidate> entries_;
  core::PositionSlots runs_;
};

// The bound component records of one source document under the ordinal the compile gives them:
// every Component record counts, bound or not, FileHeader records first, and the compile
// numbers them from one.
DesignResult<DocumentComponents> document_components(const source::SourceView& view) {
  // The binding the extraction made, kept with the document's sets: this stage binds nothing again.
  auto shared = source::shared_component_fields(*view.document, *view.source_ignore);
  if (!shared) return platform::forward_error(shared);
  const std::vector<source::ComponentFields>* bindings = shared->get();
  auto pin_identities = source::build_pin_identity_state(*view.document, *view.source_ignore, *bindings);
  if (!pin_identities) return platform::forward_error(pin_identities);
  // Each bound component's handle with its place in the binding, sorted by handle; a handle bound
  // twice keeps its last place, and the walk below hands each out once.
  std::vector<std::pair<ObjectHandle, std::size_t>> by_handle;
  if (auto reserved = reserve_items(by_handle, bindings->size(), "prepared_design", "component_handles"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t i = 0; i < bindings->size(); ++i) by_handle.emplace_back((*bindings)[i].component.handle, i);
  const auto handle_less = [](const auto& entry, const ObjectHandle& handle) {
    return source::HandleLess{}(entry.first, handle);
  };
  core::sort_by_name_keeping_last(by_handle, [](const auto& entry) { return source::handle_order_key(entry.first); });
  std::vector<bool> handed_out(by_handle.size(), false);

  DocumentComponents components;
  components.pin_identities = std::move(*pin_identities);
  std::uint64_t ordinal = 0;
  source::SourceRecordWalk walk(*view.document);
  while (const auto item = walk.next(false)) {
    if (item->record->variant() != sch::SchRecordVariant::Component) continue;
    ++ordinal;
    const auto bound = std::lower_bound(by_handle.begin(), by_handle.end(), item->handle, handle_less);
    if (bound == by_handle.end() || bound->first != item->handle) continue;
    const std::size_t place = static_cast<std::size_t>(bound - by_handle.begin());
    if (handed_out[place]) continue;
    handed_out[place] = true;
    const source::ComponentFields& binding = (*bindings)[bound->second];
    ComponentSource component;
    const auto& unique_id = item->record->common().unique_id;
    if (unique_id.has_value()) component.unique_id = unique_id.view();
    component.handle = item->handle;
    if (auto reserved = reserve_items(component.pins, binding.pins.size(), "prepared_design", "component_pins");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const source::SourceField& pin : binding.pins) {
      const auto identity = components.pin_identities.find(pin.handle);
      component.pins.push_back(
          {pin.handle, identity == components.pin_identities.end() ? std::string_view() : std::string_view(identity->second)});
    }
    components.by_ordinal.emplace_back(ordinal, std::move(component));
  }
  return components;
}

// The component, physical and logical keys of the evidence's bodies, one shared copy of each
// text for the component source and all the member rows and pins that name it.
class BodyKeys {
 public:
  // A body's component, physical and logical keys.
  using Texts = std::array<core::SharedText, 3>;

  explicit BodyKeys(const assembly_parts::evidence::PreparedSourceEvidence& evidence)
      : bodies_(evidence.prepared_component_bodies), kept_(bodies_.size()) {}

  // Made when the body is first asked for and handed to the rest.
  const Texts& of(const assembly_parts::evidence::PreparedComponentBody& body) {
    auto& kept = kept_[static_cast<std::size_t>(&body - bodies_.data())];
    if (!kept) {
      // The body's keys are shared copies that stand to the end of the compile: the table
      // takes them as they are rather than a copy of their bytes.
      kept.emplace(Texts{texts_.adopt(body.prepared_component_key), texts_.adopt(body.prepared_physical_key),
                         texts_.adopt(body.prepared_logical_key)});
    }
    return *kept;
  }

 private:
  std::span<const assembly_parts::evidence::PreparedComponentBody> bodies_;
  core::SharedTextTable texts_;
  std::vector<std::optional<Texts>> kept_;  // by the body's position in the evidence
};

class TerminalResolver {
 public:
  TerminalResolver(const CompiledDesign& design, const assembly_parts::evidence::PreparedSourceEvidence& evidence,
                   const PinCandidates& candidates, BodyKeys& body_keys)
      : evidence_(evidence),
        pages_(design.physical_documents),
        candidates_(candidates),
        body_keys_(body_keys),
        physical_(design.physical_documents, [](const auto& row) -> std::string_view { return row.id; }) {
    // Each page's source ordinal, that of the first logical document of its id; -1 for a page
    // whose logical document is missing, as for one without an ordinal.
    const FirstIdIndex logical(design.logical_documents, [](const auto& row) -> std::string_view { return row.id; });
    core::reserve_bounded(page_ordinals_, design.physical_documents.size());
    for (const auto& page : design.physical_documents) {
      const auto found = logical.find(page.logical_document_id);
      page_ordinals_.push_back(found ? design.logical_documents[*found].ordinal : -1);
    }
  }

  // Resolves the net's terminals into the result; whether every one resolved.
  bool resolve_net(const CompiledNetRow& net, TerminalPartitions& result, std::set<TerminalKey>& keys) {
    // The page of each terminal item, the first item of an id winning: one list reused for
    // every net. A net of a few items is searched in item order, where the first of an id is met
    // first; a longer one has its items' first places by id in a hashed index, as item ids share
    // long prefixes that sorting them would compare again and again.
    terminal_items_.clear();
    for (const auto& item : net.items) {
      if (item.kind == "terminal") terminal_items_.push_back({item.id, item.physical_document_id});
    }
    items_indexed_ = terminal_items_.size() > kScannedItems;
    if (items_indexed_) {
      item_places_ = FirstIdIndex(terminal_items_, [](const TerminalItem& item) { return item.id; });
    }
    bool complete = true;
    net_id_ = core::SharedText();
    for (const CompiledNetTerminal& terminal : net.terminals) {
      const std::string_view issue = resolve(net, terminal, result, keys);
      if (issue.empty()) continue;
      complete = false;
      // A pin found on its page but without a designator: the page's sheet comes first, so that
      // whatever refuses for it says which file to mend.
      if (issue == kHardwareDesignationUnavailable && designation_page_) {
        const auto& page = pages_[*designation_page_];
        const std::string& sheet = page.source_path.empty() ? page.file_name : page.source_path;
        if (!sheet.empty()) {
          result.issues.push_back(sheet + ": " + std::string(issue));
          continue;
        }
      }
      result.issues.emplace_back(issue);
    }
    // A large net's index goes with it rather than standing while the rows grow.
    if (items_indexed_) item_places_ = FirstIdIndex();
    return complete;
  }

 private:
  // The issue that stops the terminal, or nothing once its member row is added.
  std::string_view resolve(const CompiledNetRow& net, const CompiledNetTerminal& terminal, TerminalPartitions& result,
                           std::set<TerminalKey>& keys) {
    std::string_view physical_id;
    const TerminalItem* item = first_item(terminal.id);
    if (item != nullptr && !item->page.empty()) {
      physical_id = item->page;
    } else if (net.physical_document_ids.size() == 1) {
      physical_id = net.physical_document_ids.front();
    } else {
      return kTerminalOccurrenceUnavailable;
    }
    // A net's terminals mostly stand on one page and name it by one shared copy, so the last
    // page's position is handed on without hashing its long id again.
    const auto& [physical, physical_hash] = last_physical_.of(physical_id, [&](std::string_view id) {
      const std::uint64_t hash = FirstIdIndex::hash_of(id);
      return std::pair(physical_.find(id, hash), hash);
    });
    if (!physical) return kTerminalOccurrenceUnavailable;
    const std::int64_t ordinal = page_ordinals_[*physical];
    if (ordinal < 0) return kTerminalOccurrenceUnavailable;

    const sch::schdoc::ObjectHandle* pin =
        evidence_.active_source_pins.find(static_cast<std::uint64_t>(ordinal), terminal.pin_source_ordinal);
    if (pin == nullptr) return kIncompleteTerminalSource;
    const auto listed = candidates_.find(physical_id, physical_hash, handle_pair(*pin));
    if (listed.empty()) return kIncompleteTerminalSource;
    const PinCandidate* chosen = nullptr;
    std::size_t matches = 0;
    for (const KeyedCandidate& keyed : listed) {
      const PinCandidate& candidate = keyed.candidate;
      if (!terminal.component_uid.empty()) {
        if (candidate.source->unique_id != terminal.component_uid) continue;
        if (!terminal.pin_uid.empty() && candidate.pin->pin_unique_id != terminal.pin_uid) continue;
      } else if (!terminal.pin_uid.empty() && candidate.pin->pin_unique_id != terminal.pin_uid) {
        continue;
      }
      if (matches++ == 0) chosen = &candidate;
    }
    if (matches == 0) return kIncompleteTerminalSource;
    if (matches > 1) return kTerminalSourceAmbiguous;
    if (terminal.pin.empty()) {
      designation_page_ = *physical;
      return kHardwareDesignationUnavailable;
    }

    if (net_id_.empty()) net_id_ = core::SharedText(net.id);
    const BodyKeys::Texts& body = body_keys_.of(*chosen->body);
    keys.insert(TerminalKey{body[0], terminal.pin});
    // Made in its place: the room for every member row is reserved up front.
    TerminalMemberRow& row = result.terminal_members.emplace_back();
    row.net_id = net_id_;
    TerminalSourceMember& member = row.member;
    member.component_key = body[0];
    member.physical_document_id = body[1];
    member.logical_document_id = body[2];
    member.component_unique_id = chosen->source->unique_id;
    member.component_handle = chosen->source->handle;
    member.pin_unique_id = chosen->pin->pin_unique_id;
    member.pin = terminal.pin;
    member.pin_name = terminal.pin_name;
    row.pin_handle = *pin;
    return {};
  }

  const assembly_parts::evidence::PreparedSourceEvidence& evidence_;
  std::span<const CompiledPhysicalDocumentRow> pages_;
  // The page of the last terminal whose pin has no designator, by its position among the pages.
  std::optional<std::size_t> designation_page_;
  const PinCandidates& candidates_;
  BodyKeys& body_keys_;
  FirstIdIndex physical_;
  // The page's position among the physical documents, with its id's hash.
  LastCopyMemo<std::pair<std::optional<std::size_t>, std::uint64_t>> last_physical_;
  std::vector<std::int64_t> page_ordinals_;  // by the page's position among the physical documents
  // One copy of the net's id for its rows.
  core::SharedText net_id_;
  // A terminal item of the net: its id and its page.
  struct TerminalItem {
    std::string_view id;
    std::string_view page;
  };
  std::vector<TerminalItem> terminal_items_;
  FirstIdIndex item_places_;  // of a net with more items than are scanned

  // The first of the net's terminal items with this id, or null.
  const TerminalItem* first_item(std::string_view id) const {
    if (!items_indexed_) {
      const auto found = std::find_if(terminal_items_.begin(), terminal_items_.end(),
                                      [&](const TerminalItem& entry) { return entry.id == id; });
      return found == terminal_items_.end() ? nullptr : &*found;
    }
    const auto place = item_places_.find(id);
    return place ? &terminal_items_[*place] : nullptr;
  }

  // Up to this many items a scan in item order costs less than hashing them into an index.
  static constexpr std::size_t kScannedItems = 8;
  bool items_indexed_ = false;
};

}  // namespace

DesignResult<TerminalPartitions> build_terminal_partitions(const CompiledDesign& design,
                                                           std::span<const source::SourceView> views,
                                                           const assembly_parts::evidence::PreparedSourceEvidence& evidence) {
  TerminalPartitions result;

  std::map<std::string_view, DocumentComponents, std::less<>> documents;
  for (const auto& document : design.logical_documents) {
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

  BodyKeys body_keys(evidence);
  std::vector<KeyedCandidate> keyed_candidates;
  LastCopyMemo<std::uint64_t> body_page_hash;
  for (const auto& body : evidence.prepared_component_bodies) {
    const ComponentSource* source = nullptr;
    if (const auto document = documents.find(body.prepared_logical_key); document != documents.end()) {
      source = document->second.find(body.component_source_ordinal);
    }
    if (source == nullptr) {
      result.unavailable_components.insert(body.prepared_component_key);
      result.issues.emplace_back(kComponentSourceUnavailable);
      continue;
    }
    // The bodies of a page come together and share its key's copy.
    const std::uint64_t physical_hash = body_page_hash.of(
        body.prepared_physical_key.view(), [](std::string_view id) { return FirstIdIndex::hash_of(id); });
    for (const PinSource& pin : source->pins) {
      keyed_candidates.push_back(
          {body.prepared_physical_key, physical_hash, handle_pair(pin.handle), {&body, source, &pin}});
    }
    const BodyKeys::Texts& keys = body_keys.of(body);
    result.component_sources.push_back({keys[0], keys[1], keys[2], std::string(source->unique_id), source->handle});
  }

  const compiled_design::HarnessLinkedFlatNets label_recoveries(design);
  ParentSheetInterface parent_interfaces(design, views, evidence.parent_interface_rows);
  const PinCandidates candidates(std::move(keyed_candidates));
  TerminalResolver resolver(design, evidence, candidates, body_keys);
  // The flat nets are counted just before the walk that partitions them, so that the walk finds
  // their rows and terminal lists still in cache rather than fetching them a second time.
  std::size_t flat_nets = 0;
  std::size_t flat_terminals = 0;
  for (const CompiledNetRow& net : design.nets) {
    if (net.scope != "compiled_flat") continue;
    ++flat_nets;
    flat_terminals += net.terminals.size();
  }
  if (auto reserved = reserve_items(result.terminal_members, flat_terminals, "prepared_design", "terminal_members");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // A net's keys are filed as its partition is put in place: at most a key per flat terminal.
  FlatNetMembership membership;
  if (!platform::try_allocating([&] { membership.reserve(flat_nets, flat_terminals); })) {
    return std::unexpected(allocation_failed("prepared_design", "flat_net_membership", flat_terminals));
  }
  for (const CompiledNetRow& net : design.nets) {
    if (net.scope != "compiled_flat" || compiled_design::is_label_recovery_net(label_recoveries, net)) continue;
    auto interface = parent_interfaces.is_parent_interface_net(net);
    if (!interface) return platform::forward_error(interface);
    if (*interface) continue;
    if (net.terminals.empty()) {
      result.issues.emplace_back(kTerminalFreePartition);
      continue;
    }
    std::set<TerminalKey> keys;
    if (resolver.resolve_net(net, result, keys)) {
      const auto [entry, inserted] = result.partitions.insert_or_assign(net.id, std::move(keys));
      membership.file(entry, inserted);
    }
  }

  membership.resolve(result.partitions, result.issues);
  return result;
}

}  // namespace norvex::design::internal::prepared_parent_interface
