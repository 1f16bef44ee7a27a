/*
 * Turns the entries of physical sheet symbols into named candidates, then appends those that the
 * published nets do not show yet. Collecting files the entries by symbol, the channel indexes by
 * owner document and source id, and the net endpoints by document, and picks each name from these
 * tables. Publishing indexes the published nets in PublishedInterfaces and tests the candidates
 * against it in order. The tables hold views and pointers, so the rows they refer to must stay in
 * place meanwhile, while the candidates own their texts. Lookups are charged to the
 * PublicationBudget, and a refused charge ends the call with its error.
 */
#include "design/internal/flattened/publication_parts/sheet_interfaces.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {

// Each text is walked with its own position, since a character and its other case may take
// different numbers of bytes. The result is a view of `text` and lives no longer than it does.
std::optional<std::string_view> strip_prefix_ignore_case(std::string_view text, std::string_view prefix) {
  std::size_t at = 0;
  std::size_t prefix_at = 0;
  while (prefix_at < prefix.size()) {
    const char32_t wanted = core::next_code_point(prefix, prefix_at);
    // A text that ends inside the prefix does not match, and the check must come before the next
    // character is read from it.
    if (at >= text.size()) return std::nullopt;
    const char32_t found = core::next_code_point(text, at);
    if (naming::simple_uppercase_char(wanted) != naming::simple_uppercase_char(found)) return std::nullopt;
  }
  return text.substr(at);
}

namespace {

using project::equal_ignoring_case;

// Whether an id is the symbol's source id, "_" and a text equal to the name (case ignored).
bool prefixed_name(std::string_view id, std::string_view prefix, std::string_view name) {
  // The "_" has to follow the source id directly: with the prefix SYM, "sym_io" leaves "_io" and
  // matches the name IO, while "SYM2_IO" leaves "2_IO" and does not.
  const auto rest = strip_prefix_ignore_case(id, prefix);
  return rest && rest->starts_with('_') && equal_ignoring_case(rest->substr(1), name);
}
bool prefixed(std::string_view id, std::string_view prefix) {
  const auto rest = strip_prefix_ignore_case(id, prefix);
  return rest && rest->starts_with('_');
}

struct DocumentEndpoint {
  const CompiledNet* net;
  const CompiledEndpoint* endpoint;
};

// The sheet entry and port endpoints of the physical-local nets by each of their documents, in
// net order, so that a lookup looks at the endpoints of one document only.
class EndpointsByDocument {
 public:
  // Files pointers and views, not copies, so the nets must outlive this table and must not move
  // while it is in use.
  DesignResult<void> build(std::span<const CompiledNet> nets) {
    const bool allocated = platform::try_allocating([&] {
      for (const CompiledNet& net : nets) {
        // The search for an equal name starts at the front of the list and stops at the first one.
        // For A, B, A the third name finds the first and is passed over; otherwise its endpoints
        // would stand twice under A and cost further tests.
        for (const std::string& document : net.physical_documents) {
          // A net lists its document once for the lookup, at the first place it names it.
          if (std::find(net.physical_documents.data(), &document, document) != &document) continue;
          for (const CompiledEndpoint& endpoint : net.endpoints) {
            if (endpoint.endpoint_role == "sheet_entry") entries_[document].push_back({&net, &endpoint});
            if (endpoint.endpoint_role == "port") ports_[document].push_back({&net, &endpoint});
          }
        }
      }
    });
    if (!allocated) {
      return std::unexpected(allocation_failed(kPublicationPhase, "sheet_interface_candidates", nets.size()));
    }
    return {};
  }

  // The first net, in net order, with an endpoint of `document` that `matches`.
  template <class Match>
  DesignResult<const CompiledNet*> find(bool ports, std::string_view document, PublicationBudget& budget,
                                        Match matches) const {
    // The lookup costs one cross-reference even when the document is unknown, and each endpoint
    // looked at costs one test before it is compared. Finding nothing is a null net, not an error.
    if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
    const auto& table = ports ? ports_ : entries_;
    const auto found = table.find(document);
    if (found == table.end()) return static_cast<const CompiledNet*>(nullptr);
    for (const DocumentEndpoint& candidate : found->second) {
      if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
      // The first match ends the search even if its net has no name, so callers must look at
      // net_name themselves before they take the net.
      if (matches(*candidate.endpoint)) return candidate.net;
    }
    return static_cast<const CompiledNet*>(nullptr);
  }

 private:
  using Table = std::unordered_map<std::string_view, std::vector<DocumentEndpoint>, core::StringHash, std::equal_to<>>;
  Table entries_;
  Table ports_;
};

// Symbols with equal keys count as channels of one source symbol, and their indexes together make
// the range in a REPEAT name.
struct SymbolKey {
  std::string_view owner;
  std::string_view source;
  bool operator==(const SymbolKey&) const = default;
};
using SymbolKeyHash = core::TextMembersHash<&SymbolKey::owner, &SymbolKey::source>;

DesignResult<std::string> channel_range_name(std::string_view inner, std::int64_t least, std::int64_t greatest,
                                             PublicationBudget& budget) {
  std::string low;
  std::string high;
  for (auto [text, value] : {std::pair{&low, least}, std::pair{&high, greatest}}) {
    // Twenty characters hold any 64-bit value: the least, -9223372036854775808, has a sign and 19
    // digits.
    if (auto r = reserve_items(*text, 20, kPublicationPhase, "formatted_integer"); !r) {
      return platform::forward_error(r);
    }
    append_decimal(*text, value);
  }
  // Equal ends give a plain suffix, so DATA with 3 and 3 becomes DATA3, while 1 and 4 give
  // DATA[1..4].
  if (least == greatest) return join_generated_string({inner, low}, budget);
  return join_generated_string({inner, "[", low, "..", high, "]"}, budget);
}

}  // namespace

DesignResult<std::vector<SheetInterfaceCandidate>> collect_sheet_interface_candidates(
    std::span<const CompiledNet> physical_nets, std::span<const physical_hierarchy::PhysicalSheetSymbol> symbols,
    std::span<const SheetInterfaceEntry> entries, PublicationBudget& budget) {
  const project::DesignLimits& limits = budget.limits();
  // Both limits are checked before the early return for empty lists, so an oversized list is an
  // error even when the other list is empty.
  if (entries.size() > limits.project_entries) {
    return std::unexpected(
        limit_exceeded(kPublicationPhase, "sheet_interface_entries", entries.size(), limits.project_entries));
  }
  if (symbols.size() > limits.physical_sheet_symbols) {
    return std::unexpected(
        limit_exceeded(kPublicationPhase, "physical_sheet_symbols", symbols.size(), limits.physical_sheet_symbols));
  }
  std::vector<SheetInterfaceCandidate> candidates;
  if (symbols.empty() || entries.empty()) return candidates;

  // The entries by their symbol, and the channel indexes of the symbols that share an owner
  // document and a source id, both in list order.
  std::unordered_map<std::string_view, std::vector<const SheetInterfaceEntry*>, core::StringHash, std::equal_to<>> by_symbol;
  std::unordered_map<SymbolKey, std::vector<std::int64_t>, SymbolKeyHash> channels;
  EndpointsByDocument endpoints;
  if (!platform::try_allocating([&] {
    for (const SheetInterfaceEntry& entry : entries) by_symbol[entry.symbol_logical_id].push_back(&entry);
    // Every symbol is filed here, also one without entries of its own, because its index still
    // widens the range of the symbols that share its key.
    for (const auto& symbol : symbols) {
      channels[{symbol.owner_physical_document_id, symbol.source_object_id}].push_back(symbol.child_channel_index);
    }
  })) {
    return std::unexpected(allocation_failed(kPublicationPhase, "sheet_interface_candidates", entries.size()));
  }
  if (auto r = endpoints.build(physical_nets); !r) return platform::forward_error(r);

  for (const auto& symbol : symbols) {
    const auto listed = by_symbol.find(symbol.logical_sheet_symbol_id);
    // A symbol without entries costs one cross-reference; a symbol with entries costs one for each
    // of them.
    if (listed == by_symbol.end()) {
      if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
      continue;
    }
    for (const SheetInterfaceEntry* entry : listed->second) {
      if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
      // Nameless entries and harness entries yield no candidate, but they have been charged by
      // now.
      if (entry->name.empty() || !entry->harness_type.empty()) continue;
      SheetInterfaceCandidate candidate;
      // `base` is read by the copy loop after both branches have ended, so it must point into the
      // entry's name and not into anything local to a branch.
      std::string_view base = entry->name;
      if (const auto inner = inter_sheet_scalar::parse_repeat_name(entry->name)) {
        base = *inner;
        candidate.repeat = true;
        // This find cannot miss, since the loop above filed every symbol under the same key.
        const auto& indexes = channels.find(SymbolKey{symbol.owner_physical_document_id, symbol.source_object_id})->second;
        if (auto charged = budget.cross_reference(indexes.size()); !charged) {
          return platform::forward_error(charged);
        }
        std::optional<std::int64_t> least;
        std::optional<std::int64_t> greatest;
        for (const std::int64_t index : indexes) {
          // Only positive indexes take part in the range. Indexes 2, 4, 1 and 3 give 1 to 4, and 0
          // and 3 give 3 alone.
          if (index <= 0) continue;
          least = least ? std::min(*least, index) : index;
          greatest = greatest ? std::max(*greatest, index) : index;
        }
        // With no positive index in the group both ends fall back to this symbol's own index, so a
        // lone 0 gives DATA0. Gaps do not show: 1 and 4 alone also give [1..4].
        auto name = channel_range_name(*inner, least.value_or(symbol.child_channel_index),
                                       greatest.value_or(symbol.child_channel_index), budget);
        if (!name) return platform::forward_error(name);
        candidate.interface_name = std::move(*name);
      } else {
        const std::string_view name = entry->name;
        const std::string_view prefix = symbol.source_object_id;
        // The strictest lookup comes first: an entry endpoint in the owner document whose ids tie
        // it to this very symbol. The element id or object id must be the source id, "_" and the
        // entry's name, or the element id must have that prefix and the endpoint the entry's name.
        auto element = endpoints.find(false, symbol.owner_physical_document_id, budget, [&](const CompiledEndpoint& e) {
          return prefixed_name(e.endpoint_element_id, prefix, name) || prefixed_name(e.endpoint_object_id, prefix, name) ||
                 (prefixed(e.endpoint_element_id, prefix) && equal_ignoring_case(e.endpoint_name, name));
        });
        if (!element) return platform::forward_error(element);
        // A net without a name counts as not found, so the wider lookups get their turn.
        const CompiledNet* resolved = *element && !(*element)->net_name.empty() ? *element : nullptr;
        if (!resolved) {
          // This lookup leaves the source id out, so a same-named entry of another symbol in the
          // owner document may give the name. It has to come after the lookup by id, which would
          // otherwise lose its precedence.
          auto by_name = endpoints.find(false, symbol.owner_physical_document_id, budget,
                                        [&](const CompiledEndpoint& e) { return equal_ignoring_case(e.endpoint_name, name); });
          if (!by_name) return platform::forward_error(by_name);
          if (*by_name && !(*by_name)->net_name.empty()) resolved = *by_name;
        }
        if (!resolved) {
          // The port lies on the other side of the symbol, so this lookup goes to the child
          // document and to the port table.
          auto by_port = endpoints.find(true, symbol.child_physical_document_id, budget,
                                        [&](const CompiledEndpoint& e) { return equal_ignoring_case(e.endpoint_name, name); });
          if (!by_port) return platform::forward_error(by_port);
          if (*by_port && !(*by_port)->net_name.empty()) resolved = *by_port;
        }
        // When none of the three lookups gives a named net, the entry is published under its own
        // name.
        auto interface_name = copy_generated(resolved ? std::string_view(resolved->net_name) : name, budget);
        if (!interface_name) return platform::forward_error(interface_name);
        candidate.interface_name = std::move(*interface_name);
      }
      // The candidate gets its own copies because it is handed on after the tables and views of
      // this function are gone. A failed copy drops the half-filled candidate and ends the call.
      for (const auto& [target, text] : {std::pair{&candidate.owner_physical_document_id,
                                                   std::string_view(symbol.owner_physical_document_id)},
                                         std::pair{&candidate.child_physical_document_id,
                                                   std::string_view(symbol.child_physical_document_id)},
                                         std::pair{&candidate.source_object_id, std::string_view(symbol.source_object_id)},
                                         std::pair{&candidate.entry_name, std::string_view(entry->name)},
                                         std::pair{&candidate.base_name, base}}) {
        auto copy = copy_generated(text, budget);
        if (!copy) return platform::forward_error(copy);
        *target = std::move(*copy);
      }
      if (auto room = reserve_more(candidates, 1, kPublicationPhase, "sheet_interface_candidates"); !room) {
        return std::unexpected(allocation_failed(kPublicationPhase, "sheet_interface_candidates", 1));
      }
      candidates.push_back(std::move(candidate));
    }
  }
  return candidates;
}

namespace {

struct PublishedItem {
  const CompiledNetItem* item;
};

// What the published nets already show: their sheet entry items by document, their port items
// by document and name (nets with terminals only) and their bus range names.
class PublishedInterfaces {
 public:
  // The index refers to the items and names inside the published rows. Any refused charge or
  // failed parse leaves through the lambda, and allocation failures are reported under the marked
  // site with the number of published nets.
  DesignResult<void> build(const std::vector<CompiledNet>& published, PublicationBudget& budget) {
    auto indexed = with_allocation_site(kPublicationPhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("published_sheet_interfaces", published.size());
      for (const CompiledNet& net : published) {
        // Removed items count as shown just as active ones do, so an entry found on either list is
        // not published a second time.
        for (const auto* items : {&net.active_items, &net.removed_items}) {
          for (const CompiledNetItem& item : *items) {
            if (item.item_kind == "sheet_entry") entries_[item.item_physical_document].push_back(&item);
            // A port on a net without terminals is not filed and so does not hold back a
            // candidate.
            if (item.item_kind == "port" && !net.terminals.empty()) {
              ports_.insert({item.item_physical_document, item.item_name});
            }
          }
        }
        if (auto r = add_range_name(net.net_name, budget); !r) return r;
      }
      return {};
    });
    if (!indexed) return indexed;
    return {};
  }

  // Keeps a view of `name`, so the caller must pass text that outlives the index. A name that is
  // no bus range is dropped without an error.
  DesignResult<void> add_range_name(std::string_view name, PublicationBudget& budget) {
    auto range = publication_bus_range(name, budget);
    if (!range) return platform::forward_error(range);
    if (*range) range_names_.insert(name);
    return {};
  }

  // Looks for the candidate as a sheet entry item of the owner document, then as a port of the
  // child document, then as a bus range name; the first hit ends the search and saves the later
  // charges.
  DesignResult<bool> shows(const SheetInterfaceCandidate& candidate, PublicationBudget& budget) {
    const auto listed = entries_.find(candidate.owner_physical_document_id);
    if (listed == entries_.end()) {
      if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
    } else {
      for (const CompiledNetItem* item : listed->second) {
        if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
        // One of the item's ids must tie it to this symbol and entry before the name is tested.
        // For SYM and IO an item with the element id "SYM_IO" goes on to the test, while one with
        // "OTHER_IO" costs its cross-reference and is passed over.
        if (!prefixed_name(item->item_element_id, candidate.source_object_id, candidate.entry_name) &&
            !prefixed_name(item->item_object_id, candidate.source_object_id, candidate.entry_name)) {
          continue;
        }
        if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
        if (equal_ignoring_case(item->item_name, candidate.entry_name)) return true;
      }
    }
    // A REPEAT entry skips the port check, so a child port with its inner name does not hide it.
    if (!candidate.repeat) {
      if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
      if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
      if (ports_.contains({candidate.child_physical_document_id, candidate.base_name})) return true;
    }
    // Only bus range names are compared here. Two plain candidates that both resolve to VCC
    // therefore do not hide each other, while a second DATA[1..2] finds the first.
    auto range = publication_bus_range(candidate.interface_name, budget);
    if (!range) return platform::forward_error(range);
    if (*range && !range_names_.empty()) {
      if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
      if (range_names_.contains(candidate.interface_name)) return true;
    }
    return false;
  }

 private:
  // This table and the ports are filled by build alone; rows appended later add nothing but their
  // range names.
  std::unordered_map<std::string_view, std::vector<const CompiledNetItem*>, core::StringHash, std::equal_to<>> entries_;
  std::unordered_set<DocumentNameKey, DocumentNameKeyHash, DocumentNameKeyEqual> ports_;
  std::unordered_set<std::string_view, naming::IgnoreCaseHash, naming::IgnoreCaseEqual> range_names_;
};

}  // namespace

DesignResult<void> publish_sheet_interfaces(std::vector<CompiledNet>& published,
                                            std::vector<SheetInterfaceCandidate> candidates,
                                            PublicationBudget& budget) {
  if (candidates.empty()) return {};
  // Room for every candidate in one request rather than a doubling of the list, which would leave
  // a whole list's room spare for the few rows it gains.
  if (auto r = reserve_items(published, published.size() + candidates.size(), kPublicationPhase,
                             "published_sheet_interfaces", candidates.size());
      !r) {
    return r;
  }
  // The index must be built after the room has been reserved. It keeps views of net names, and a
  // short string may hold its characters inside the row itself, so a later growth of the list
  // would leave those views dangling.
  PublishedInterfaces shown;
  if (auto r = shown.build(published, budget); !r) return r;
  // The order matters, since each appended row can hide a later candidate. An error leaves the
  // rows appended so far in the list.
  for (SheetInterfaceCandidate& candidate : candidates) {
    auto skip = shown.shows(candidate, budget);
    if (!skip) return platform::forward_error(skip);
    if (*skip) continue;
    // The new row carries a scope, one document and a name, and no endpoints or terminals. Its
    // document is the owner's, where the symbol stands, not the child's.
    CompiledNet row;
    row.scope = compiled_net::kCompiledFlatScope;
    if (auto r = reserve_items(row.physical_documents, 1, kPublicationPhase, "sheet_interface_physical_documents"); !r) {
      return r;
    }
    auto document = copy_generated(candidate.owner_physical_document_id, budget);
    if (!document) return platform::forward_error(document);
    row.physical_documents.push_back(std::move(*document));
    row.net_name = std::move(candidate.interface_name);
    published.push_back(std::move(row));
    // The view has to be taken from the stored row: the local `row` has been moved from and ends
    // with this pass.
    if (auto r = shown.add_range_name(published.back().net_name, budget); !r) return r;
  }
  return {};
}

}  // namespace norvex::design::internal::flattened
