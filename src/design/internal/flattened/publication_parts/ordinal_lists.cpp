#include "design/internal/flattened/publication_parts/ordinal_lists.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <span>
#include <tuple>

#include "core/position_slots.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/netlist/support/net_sort_key.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

// Endpoints of one key have one id, and endpoints of one id nearly always are of one key: the id
// alone spreads them, read without the rest of the key.
struct EndpointKeyHash {
  std::size_t operator()(const CompiledEndpoint* e) const {
    core::WordHasher hasher;
    add_text(hasher, e->endpoint_id);
    return hasher.finish();
  }
};
// The numbers and the place of an endpoint are held in the endpoint itself and its texts apart,
// and the endpoints of a net nearly all stand at places of their own: those are compared first,
// so that two endpoints of one list are mostly told apart without reading a text of either.
struct EndpointKeyEqual {
  bool operator()(const CompiledEndpoint* a, const CompiledEndpoint* b) const {
    const auto key = [](const CompiledEndpoint* e) {
      return std::tie(e->endpoint_id, e->endpoint_role, e->endpoint_element_id, e->endpoint_object_id, e->endpoint_name,
                      e->endpoint_parent_id, e->endpoint_designator, e->endpoint_pin, e->endpoint_pin_name,
                      e->endpoint_occurrence_id, e->endpoint_path());
    };
    return a->location() == b->location() && a->bus_member_index() == b->bus_member_index() &&
           a->repeat_value() == b->repeat_value() && key(a) == key(b);
  }
};

// The key under which two terminals of a flat net are one: by identities when the pin has a
// uid or the designator is unannotated, else by what the terminal stands for.
struct TerminalKey {
  bool by_identity = false;
  std::array<std::string_view, 4> texts{};
  std::uint64_t number = 0;
  bool operator==(const TerminalKey&) const = default;
};
TerminalKey terminal_key(const CompiledTerminal& terminal) {
  if (!terminal.terminal_pin_uid.empty() || terminal.terminal_designator.find('?') != std::string::npos) {
    return {true, {terminal.terminal_id, terminal.terminal_component_uid, terminal.terminal_pin_uid, {}}, 0};
  }
  const std::string_view id = terminal.terminal_id;
  const std::size_t cut = id.find(":terminal:");
  return {false,
          {cut == std::string_view::npos ? std::string_view() : id.substr(0, cut), terminal.terminal_designator,
           terminal.terminal_pin, terminal.terminal_pin_name},
          terminal.component_key};
}
struct TerminalKeyHash {
  std::size_t operator()(const TerminalKey& key) const {
    core::WordHasher hasher;
    hasher.add(key.by_identity ? 1 : 0);
    for (const std::string_view text : key.texts) add_text(hasher, text);
    hasher.add(key.number);
    return hasher.finish();
  }
};
struct TextHash {
  std::size_t operator()(std::string_view text) const {
    core::WordHasher hasher;
    add_text(hasher, text);
    return hasher.finish();
  }
};
using VisitedKey = std::tuple<std::uint8_t, std::string_view, std::uint64_t>;
VisitedKey visited_key(const compiled_net::VisitedObject& v) {
  return {v.interface_kind, v.visited_schematic_id, v.object_key};
}
struct VisitedKeyHash {
  std::size_t operator()(const VisitedKey& key) const {
    core::WordHasher hasher;
    hasher.add(std::get<0>(key));
    add_text(hasher, std::get<1>(key));
    hasher.add(std::get<2>(key));
    return hasher.finish();
  }
};


// The resources a failed request of unique_first_by_key reports: the set of keys met, the
// flags of first entries and the rows kept.
struct UniqueFirstResources {
  std::string_view keys;
  std::string_view flags;
  std::string_view rows;
};

// What a list of entries `E` holds: the entries themselves, or the entries its views view.
template <class E>
struct OrdinalValue {
  using type = E;
};
template <class T>
struct OrdinalValue<const T*> {
  using type = T;
};
template <class E>
using OrdinalValueOf = typename OrdinalValue<E>::type;

// An entry taken into the result: moved out of a list of copies, copied from its view.
template <class T>
T&& taken_entry(T& value) {
  return std::move(value);
}
template <class T>
const T& taken_entry(const T* value) {
  return *value;
}

// The entries of a list of copies or of views, read and taken by their place in the list.
template <class E>
struct OrdinalEntries {
  using Value = OrdinalValueOf<E>;
  OrdinalList<E>& list;
  std::size_t size() const { return list.size(); }
  const Value& at(std::size_t i) const { return ordinal_entry(list[i].value); }
  decltype(auto) take(std::size_t i) const { return taken_entry(list[i].value); }
};
// The entries of one net's own list, read in place and copied when taken.
template <class T>
struct ListedEntries {
  using Value = T;
  std::span<const T> list;
  std::size_t size() const { return list.size(); }
  const T& at(std::size_t i) const { return list[i]; }
  const T& take(std::size_t i) const { return list[i]; }
};

// The entries `is_first` picks, in list order, taken into a list of exactly `kept` rows.
template <class Entries, class IsFirst>
DesignResult<std::vector<typename Entries::Value>> take_first_entries(const Entries& entries, std::size_t kept,
                                                                      IsFirst is_first, std::string_view resource) {
  std::vector<typename Entries::Value> result;
  if (auto r = reserve_items(result, kept, kPublicationPhase, resource); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (is_first(i)) result.push_back(entries.take(i));
  }
  return result;
}

// Lists up to this long are searched entry by entry rather than through a table of their keys:
// a flat net gathers a few rows of each kind from most of its groups, and for so few a table
// costs more to fill than the comparisons it saves.
inline constexpr std::size_t kFewEntries = 8;

// The first entry of each key, in list order; `key_of` gives an entry's key, which `Hash`
// hashes and `Equal` compares. The keys met are a table of positions, room for every entry
// taken at once.
template <class Hash, class Equal, class Entries, class KeyOf>
DesignResult<std::vector<typename Entries::Value>> unique_first_by_key(const Entries& entries, KeyOf key_of,
                                                                       const UniqueFirstResources& resources) {
  if (entries.size() <= kFewEntries) {
    std::array<bool, kFewEntries> first{};
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto key = key_of(entries.at(i));
      bool met = false;
      for (std::size_t p = 0; p < i && !met; ++p) met = first[p] && Equal{}(key_of(entries.at(p)), key);
      if (!met) {
        first[i] = true;
        ++kept;
      }
    }
    return take_first_entries(entries, kept, [&](std::size_t i) { return first[i]; }, resources.rows);
  }
  const auto hash_at = [&](std::size_t p) { return core::spread_hash(Hash{}(key_of(entries.at(p)))); };
  core::PositionSlots seen;
  if (!platform::try_allocating([&] { seen.reserve(entries.size()); })) {
    return std::unexpected(allocation_failed(kPublicationPhase, resources.keys, entries.size()));
  }
  std::vector<bool> first;
  if (!platform::try_allocating([&] {
    first.assign(entries.size(), false);
  })) {
    return std::unexpected(allocation_failed(kPublicationPhase, resources.flags, entries.size()));
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto key = key_of(entries.at(i));
    const auto is_key = [&](std::size_t p) { return Equal{}(key_of(entries.at(p)), key); };
    // The table has room for every entry: it never grows here.
    if (seen.insert(hash_at(i), i, is_key).second) {
      first[i] = true;
      ++kept;
    }
  }
  return take_first_entries(entries, kept, [&](std::size_t i) { return first[i]; }, resources.rows);
}

// Puts a list in the order of its ordinals. Lists are appended in the order of their ordinals,
// so the list order mostly is that order already; one pass tells. One net's own list is in the
// order of its ordinals, its positions, as it stands.
template <class E>
void sort_by_ordinal(OrdinalList<E>& list) {
  const auto by_ordinal = [](const Ordinal<E>& a, const Ordinal<E>& b) { return a.ordinal < b.ordinal; };
  if (!std::is_sorted(list.begin(), list.end(), by_ordinal)) std::stable_sort(list.begin(), list.end(), by_ordinal);
}

template <class T>
DesignResult<OrdinalList<T>> tag(std::vector<T> list, std::string_view resource) {
  OrdinalList<T> tagged;
  if (auto r = reserve_items(tagged, list.size(), kPublicationPhase, resource); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t i = 0; i < list.size(); ++i) tagged.push_back({std::move(list[i]), i});
  return tagged;
}

}  // namespace

namespace {

// The first entry of each key, by kind: the entries are in the order of their ordinals.
template <class Entries>
DesignResult<std::vector<std::string>> unique_strings_in(const Entries& entries) {
  return unique_first_by_key<TextHash, std::equal_to<>>(
      entries, [](const std::string& s) -> std::string_view { return s; },
      {"unique_evidence_keys", "unique_evidence_flags", "unique_evidence"});
}
template <class Entries>
DesignResult<std::vector<CompiledNetItem>> unique_items_in(const Entries& entries) {
  return unique_first_by_key<TextHash, std::equal_to<>>(
      entries, [](const CompiledNetItem& item) -> std::string_view { return item.item_id; },
      {"unique_evidence_keys", "unique_evidence_flags", "unique_evidence"});
}
template <class Entries>
DesignResult<std::vector<compiled_net::VisitedObject>> unique_visited_in(const Entries& entries) {
  return unique_first_by_key<VisitedKeyHash, std::equal_to<>>(
      entries, visited_key, {"unique_visited_keys", "unique_visited_flags", "unique_visited"});
}
// Terminals and endpoints keep the list's order, whatever their ordinals.
template <class Entries>
DesignResult<std::vector<CompiledTerminal>> unique_terminals_in(const Entries& entries) {
  return unique_first_by_key<TerminalKeyHash, std::equal_to<>>(
      entries, terminal_key, {"unique_terminal_keys", "unique_terminal_flags", "unique_terminals"});
}
template <class Entries>
DesignResult<std::vector<CompiledEndpoint>> unique_endpoints_in(const Entries& entries) {
  return unique_first_by_key<EndpointKeyHash, EndpointKeyEqual>(
      entries, [](const CompiledEndpoint& endpoint) { return &endpoint; },
      {"unique_endpoint_keys", "unique_endpoint_flags", "unique_endpoints"});
}

template <class E>
DesignResult<std::vector<std::string>> unique_strings_of(OrdinalList<E> list) {
  sort_by_ordinal(list);
  return unique_strings_in(OrdinalEntries<E>{list});
}
template <class E>
DesignResult<std::vector<CompiledNetItem>> unique_items_of(OrdinalList<E> list) {
  sort_by_ordinal(list);
  return unique_items_in(OrdinalEntries<E>{list});
}

}  // namespace

DesignResult<std::vector<std::string>> unique_ordinal_strings(OrdinalList<std::string> list) {
  return unique_strings_of(std::move(list));
}
DesignResult<std::vector<std::string>> unique_viewed_strings(OrdinalList<const std::string*> list) {
  return unique_strings_of(std::move(list));
}
DesignResult<std::vector<CompiledNetItem>> unique_ordinal_items(OrdinalList<CompiledNetItem> list) {
  return unique_items_of(std::move(list));
}
DesignResult<std::vector<CompiledNetItem>> unique_viewed_items(OrdinalList<const CompiledNetItem*> list) {
  return unique_items_of(std::move(list));
}
DesignResult<std::vector<compiled_net::VisitedObject>> unique_ordinal_visited(
    OrdinalList<compiled_net::VisitedObject> list) {
  sort_by_ordinal(list);
  return unique_visited_in(OrdinalEntries<compiled_net::VisitedObject>{list});
}
DesignResult<std::vector<CompiledTerminal>> unique_ordinal_terminals(OrdinalList<CompiledTerminal> list) {
  return unique_terminals_in(OrdinalEntries<CompiledTerminal>{list});
}
DesignResult<std::vector<CompiledTerminal>> unique_viewed_terminals(OrdinalList<const CompiledTerminal*> list) {
  return unique_terminals_in(OrdinalEntries<const CompiledTerminal*>{list});
}
DesignResult<std::vector<CompiledEndpoint>> unique_endpoints(OrdinalList<CompiledEndpoint> list) {
  return unique_endpoints_in(OrdinalEntries<CompiledEndpoint>{list});
}
DesignResult<std::vector<CompiledEndpoint>> unique_viewed_endpoints(OrdinalList<const CompiledEndpoint*> list) {
  return unique_endpoints_in(OrdinalEntries<const CompiledEndpoint*>{list});
}

DesignResult<std::vector<std::string>> unique_listed_strings(std::span<const std::string> list) {
  return unique_strings_in(ListedEntries<std::string>{list});
}
DesignResult<std::vector<CompiledNetItem>> unique_listed_items(std::span<const CompiledNetItem> list) {
  return unique_items_in(ListedEntries<CompiledNetItem>{list});
}
DesignResult<std::vector<compiled_net::VisitedObject>> unique_listed_visited(
    std::span<const compiled_net::VisitedObject> list) {
  return unique_visited_in(ListedEntries<compiled_net::VisitedObject>{list});
}
DesignResult<std::vector<CompiledTerminal>> unique_listed_terminals(std::span<const CompiledTerminal> list) {
  return unique_terminals_in(ListedEntries<CompiledTerminal>{list});
}
DesignResult<std::vector<CompiledEndpoint>> unique_listed_endpoints(std::span<const CompiledEndpoint> list) {
  return unique_endpoints_in(ListedEntries<CompiledEndpoint>{list});
}

DesignResult<std::vector<std::string>> unique_coalesced_strings(std::vector<std::string> list) {
  auto tagged = tag(std::move(list), "coalesced_unique_rows");
  if (!tagged) return platform::forward_error(tagged);
  return unique_ordinal_strings(std::move(*tagged));
}

DesignResult<std::vector<CompiledNetItem>> unique_coalesced_items(std::vector<CompiledNetItem> list) {
  auto tagged = tag(std::move(list), "coalesced_unique_rows");
  if (!tagged) return platform::forward_error(tagged);
  return unique_ordinal_items(std::move(*tagged));
}

DesignResult<std::vector<CompiledEndpoint>> unique_coalesced_endpoints(std::vector<CompiledEndpoint> list) {
  auto tagged = tag(std::move(list), "coalesced_unique_endpoints");
  if (!tagged) return platform::forward_error(tagged);
  return unique_endpoints(std::move(*tagged));
}

DesignResult<void> sort_aliases_by_net_key(std::vector<std::string>& aliases, PublicationBudget& budget) {
  return fallible_insertion_sort(aliases, [&](const std::string& a, const std::string& b) -> DesignResult<bool> {
    if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
    auto order = netlist::support::compare_net_sort_keys(a, b);
    if (!order) return platform::forward_error(order);
    return *order == std::strong_ordering::greater;
  });
}

}  // namespace norvex::design::internal::flattened
