#include "design/internal/assembly_parts/public_rows/public_net_rows.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/id_index.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {

namespace {

constexpr std::string_view kRowPhase = "compiler_assembly";
constexpr std::string_view kPhysicalNetMark = ":physical_net:";
constexpr std::string_view kSourceLabelTail = ":source:net_label";


// Where the physical net mark stands in a terminal id. The id is searched for the whole mark at
// once, where a search led by the mark's first character stops at every colon before it.
std::size_t physical_net_mark(std::string_view id) {
  static const std::boyer_moore_horspool_searcher kMark(kPhysicalNetMark.begin(), kPhysicalNetMark.end());
  const auto found = std::search(id.begin(), id.end(), kMark);
  return found == id.end() ? std::string_view::npos : static_cast<std::size_t>(found - id.begin());
}

// A stored point as the row publishes it: absent, or each coordinate's value, or 1 and 0 for a
// set and a clear flag.
std::optional<compiled_design::ConnectionPoint> published_point(
    const std::optional<compiled_net::EndpointLocation>& location) {
  if (!location || location->x.tag == local_scalar::kNoPosition) return std::nullopt;
  const auto coordinate = [](const local_scalar::EndpointCoordinate& c) -> std::int64_t {
    if (c.tag % 2 == 1) return c.flag != 0 ? 1 : 0;
    return c.value;
  };
  return compiled_design::ConnectionPoint{coordinate(location->x), coordinate(location->y)};
}

// The five item lists of a net, in the order a row gathers them.
template <class Net, class Rare>
auto item_lists(Net& net, Rare& rare) {
  return std::array{&net.active_items, &net.removed_items, &rare.removed_harness_entries, &net.lines,
                    &rare.graphical_artifacts};
}

// The rare members of a net, read from a net that stays with its caller and taken from one given
// up; `none` stands for the group of a given-up net that has none.
const compiled_net::CompiledNetRareMembers& rare_members_of(const compiled_net::CompiledNet& net,
                                                            compiled_net::CompiledNetRareMembers&) {
  return net.rare_members();
}
compiled_net::CompiledNetRareMembers& rare_members_of(compiled_net::CompiledNet& net,
                                                      compiled_net::CompiledNetRareMembers& none) {
  compiled_net::CompiledNetRareMembers* present = net.present_rare_members();
  return present != nullptr ? *present : none;
}

// Whose id an item's id is, as the ordering of the items found it: no member's, or the terminal's
// or endpoint's at `member`. A flat net's items keep their order and are not sought among its
// members: the publication made them of the members of physical nets, whose rows hold them.
enum class ItemIdOf : std::uint8_t { NoMember, Terminal, Endpoint };

// An item of a net: its list (the list's position in item_lists) and its place in that list.
struct GatheredItem {
  const compiled_net::CompiledNetItem* item = nullptr;
  std::uint8_t tag = 0;
  ItemIdOf id_of = ItemIdOf::NoMember;
  std::size_t position = 0;
  std::size_t member = 0;
  // The item id's FirstIdIndex::hash_of, taken once for the indexes of the sort's look-ups when
  // any of them is indexed (and left 0 when none is).
  std::uint64_t hash = 0;
  // The item's place in the row's order, worked out once all items are gathered (see
  // ordered_items).
  std::array<std::uint64_t, 4> key{};
};

// A net's row is built stages after the net was made, and in a large compile the copies of its
// members' texts have left the cache by then. So each walk over a net's members asks, this many
// members ahead, for each text's copy, and half as far ahead, when that record has come in, for the bytes of the
// member's id, which the look-ups hash and compare.
constexpr std::size_t kMembersAhead = 8;

template <class... Texts>
[[gnu::always_inline]] inline void prefetch_copies(const Texts&... texts) {
  (texts.prefetch_copy(), ...);
}
DesignResult<std::vector<GatheredItem>> ordered_items(const compiled_net::CompiledNet& net) {
  const auto lists = item_lists(net, net.rare_members());
  std::uint64_t total = 0;
  for (const auto* list : lists) {
    if (core::add_wraps(total, list->size(), &total)) {
      return std::unexpected(invariant_failed(kRowPhase, "public net item count overflow"));
    }
  }
  std::vector<GatheredItem> items;
  if (auto reserved = reserve_items(items, std::max<std::uint64_t>(total, 4), kRowPhase, "public_net_internal_items",
                                    total);
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::uint8_t tag = 0; tag < lists.size(); ++tag) {
    for (std::size_t k = 0; k < lists[tag]->size(); ++k) {
      items.push_back({&(*lists[tag])[k], tag, ItemIdOf::NoMember, k});
    }
  }
  if (net.scope == compiled_net::kCompiledFlatScope) return items;
  const bool link = net.scope == "inter_sheet_link";
  // The item ids are hashed when a link's sources, the terminals or the endpoints are indexed;
  // else only the ids of the items that are no member's, when those are indexed.
  const bool indexed_sources = link && !ShortFirstIdIndex::compared(net.source_net_ids.size());
  const bool hash_all =
      indexed_sources || !ShortFirstIdIndex::compared(net.terminals.size()) || !ShortFirstIdIndex::compared(net.endpoints.size());
  if (hash_all) {
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (k + kMembersAhead < items.size()) prefetch_copies(items[k + kMembersAhead].item->item_id);
      if (k + kMembersAhead / 2 < items.size()) __builtin_prefetch(items[k + kMembersAhead / 2].item->item_id.data());
      items[k].hash = FirstIdIndex::hash_of(items[k].item->item_id);
    }
  }
  ShortFirstIdIndex terminals;
  ShortFirstIdIndex endpoints;
  ShortFirstIdIndex gathered;
  FirstIdIndex sources;
  if (!platform::try_allocating([&] {
        const auto hash_id = [](std::string_view id) { return FirstIdIndex::hash_of(id); };
        terminals.build(
            net.terminals.size(), [&](std::size_t k) -> std::string_view { return net.terminals[k].terminal_id; },
            [&](std::size_t k) { return hash_id(net.terminals[k].terminal_id); });
        endpoints.build(
            net.endpoints.size(), [&](std::size_t k) -> std::string_view { return net.endpoints[k].endpoint_id; },
            [&](std::size_t k) { return hash_id(net.endpoints[k].endpoint_id); });
        std::size_t unmatched = 0;
        for (GatheredItem& entry : items) {
          const std::string_view id = entry.item->item_id;
          if (const auto t = terminals.find(id, entry.hash)) {
            entry.id_of = ItemIdOf::Terminal;
            entry.member = *t;
          } else if (const auto e = endpoints.find(id, entry.hash)) {
            entry.id_of = ItemIdOf::Endpoint;
            entry.member = *e;
          } else {
            ++unmatched;
          }
        }
        // Only the items whose id is no member's are sought among the items: items of one id are
        // all a member's or all none's, so the first of them with an id is the first item with it.
        gathered.start(unmatched);
        for (std::size_t k = 0; k < items.size(); ++k) {
          GatheredItem& entry = items[k];
          if (entry.id_of != ItemIdOf::NoMember) continue;
          if (!hash_all && !ShortFirstIdIndex::compared(unmatched)) entry.hash = FirstIdIndex::hash_of(entry.item->item_id);
          gathered.add(entry.item->item_id, k, entry.hash);
        }
        if (indexed_sources) {
          sources = FirstIdIndex(net.source_net_ids, [](const std::string& s) -> const std::string& { return s; });
        }
      })) {
    return std::unexpected(allocation_failed(kRowPhase, "public_net_id_positions", 1));
  }
  // A link's item ranks by the first of the link's source nets that is the item's id or a part
  // of it ending before one of its colons (past every source when none is). A link of a few
  // sources compares each with the id; a longer one looks up the id and each such part.
  const std::vector<std::string>& source_ids = net.source_net_ids;
  const auto source_rank = [&](std::string_view id, std::uint64_t hash) -> std::uint64_t {
    if (!indexed_sources) {
      for (std::size_t k = 0; k < source_ids.size(); ++k) {
        const std::string_view source = source_ids[k];
        if (id.starts_with(source) && (id.size() == source.size() || id[source.size()] == ':')) return k;
      }
      return source_ids.size();
    }
    std::uint64_t rank = source_ids.size();
    if (const auto s = sources.find(id, hash)) rank = std::min<std::uint64_t>(rank, *s);
    for (std::size_t at = id.find(':'); at != std::string_view::npos; at = id.find(':', at + 1)) {
      if (const auto s = sources.find(id.substr(0, at))) rank = std::min<std::uint64_t>(rank, *s);
    }
    return rank;
  };
  // Each item's place in the gathered list ends its key, so no two keys are equal and a plain
  // sort gives the order a stable one would, without the buffer a stable sort takes per net.
  using Key = std::array<std::uint64_t, 4>;
  const auto key_of = [&](const GatheredItem& entry, std::uint64_t place) -> Key {
    const std::string_view id = entry.item->item_id;
    const std::uint64_t hash = entry.hash;
    std::uint64_t category = 2;
    std::uint64_t position = std::numeric_limits<std::uint64_t>::max();
    switch (entry.id_of) {
      case ItemIdOf::Terminal:
        category = 0;
        position = entry.member;
        break;
      case ItemIdOf::Endpoint:
        category = 1;
        position = entry.member;
        break;
      case ItemIdOf::NoMember:
        if (const auto g = gathered.find(id, hash)) position = *g;
        break;
    }
    if (!link) return {category, position, 0, place};
    if (id.size() >= kSourceLabelTail.size() && id.substr(id.size() - kSourceLabelTail.size()) == kSourceLabelTail) {
      category = 3;
    }
    return {source_rank(id, hash), category, position, place};
  };
  // Every key is worked out before any item moves: the look-ups above give places in the list
  // as gathered.
  for (std::size_t i = 0; i < items.size(); ++i) items[i].key = key_of(items[i], i);
  std::sort(items.begin(), items.end(), [](const GatheredItem& a, const GatheredItem& b) { return a.key < b.key; });
  return items;
}

// The row's list of the ids of `rows`: they are its members' own, so the list holds none of them
// again, but each is charged once more, as the text the list carries in the compiled design. A
// list whose ids pass both ceilings is charged at once; one that crosses a ceiling is charged id
// by id, so that its refusal names the total it would. `known`, when given, is what the same
// list was charged in another row, whose ids then need not be read again; `charged` is set to
// what this list was charged.
template <class Row>
DesignResult<compiled_design::NetIdList> list_member_ids(const core::SharedList<Row>& rows, AssemblyBudget& budget,
                                                         const std::uint64_t* known, std::uint64_t& charged) {
  TextLengths ids;
  if (known != nullptr) {
    ids = TextLengths::of_passed(*known);
  } else {
    for (const Row& row : rows) ids.add(row.id.size());
  }
  charged = ids.sum();
  if (assembly_generated_texts(budget).charge_passing(ids)) return compiled_design::NetIdList::of_members();
  charged = 0;
  for (const Row& row : rows) {
    if (auto charge = charge_string_with_budget(budget, row.id); !charge) return platform::forward_error(charge);
    charged += row.id.size();
  }
  return compiled_design::NetIdList::of_members();
}

}  // namespace

std::string_view public_pin_type(std::uint32_t code) {
  static constexpr std::array<std::string_view, 8> kTypes = {"INPUT",    "IO",       "OUTPUT",       "OPEN_COLLECTOR",
                                                             "PASSIVE",  "TRISTATE", "OPEN_EMITTER", "POWER"};
  return code < kTypes.size() ? kTypes[code] : std::string_view("UNKNOWN");
}

namespace {

// The pin type texts as shared texts made once: every terminal names one, so a table that met a
// type's copy hands it on without reading or hashing it again.
const compiled_design::SharedText& shared_pin_type(std::uint32_t code) {
  static const std::array<compiled_design::SharedText, 9> kTypes = [] {
    std::array<compiled_design::SharedText, 9> types;
    for (std::uint32_t k = 0; k < types.size(); ++k) types[k] = compiled_design::SharedText(public_pin_type(k));
    return types;
  }();
  return kTypes[std::min<std::uint32_t>(code, kTypes.size() - 1)];
}

// The display designators the public component rows give the components of terminals, when
// they give one. The terminals of a net nearly all stand in one physical document, so the
// document last found is tried first: a terminal id that begins with that document's id and the
// physical net mark has its first mark right there (any earlier one would lie within the same
// bytes of the id the document was found for), and is answered without a search or a look-up.
class LegacyDesignators {
 public:
  LegacyDesignators(std::span<const compiled_design::CompiledComponentRow> components,
                    const PublicComponentIndex& index)
      : components_(components), index_(index) {}

  const std::string* of(const compiled_net::CompiledTerminal& terminal) {
    const std::string_view id = terminal.terminal_id;
    if (last_ == index_.end() || !in_last_document(id)) {
      const std::size_t mark = physical_net_mark(id);
      if (mark == std::string_view::npos) return nullptr;
      const auto document = index_.find(id.substr(0, mark));
      if (document == index_.end()) return nullptr;
      last_ = document;
    }
    const auto entry = last_->second.find(terminal.component_key);
    if (entry == last_->second.end() || !entry->second.present || entry->second.index >= components_.size()) {
      return nullptr;
    }
    const std::string& designator = components_[entry->second.index].display_designator;
    return designator.empty() ? nullptr : &designator;
  }

 private:
  bool in_last_document(std::string_view id) const {
    const std::string_view document = last_->first;
    return id.size() >= document.size() + kPhysicalNetMark.size() && id.starts_with(document) &&
           id.substr(document.size(), kPhysicalNetMark.size()) == kPhysicalNetMark;
  }

  std::span<const compiled_design::CompiledComponentRow> components_;
  const PublicComponentIndex& index_;
  PublicComponentIndex::const_iterator last_ = index_.end();
};

// The bytes of a terminal's texts that the compiled design model does not write.
std::uint64_t internal_terminal_bytes(const compiled_design::CompiledNetTerminal& terminal) {
  return terminal.component_uid.size() + terminal.pin_uid.size() + terminal.legacy_display_designator.size();
}

// Where a row's member takes a text from: through the table, or, for the member's own id, as it
// is (see BudgetTexts::own), or as the copy of the same text the row holds already.
struct TextSource {
  bool own = false;
  const compiled_design::SharedText* same = nullptr;
};
// The source of a terminal's or endpoint's id: made for that member alone.
constexpr TextSource kOwnId{true, nullptr};

// The texts of a row's member in the order they are charged, each handed to `visit` with the
// field of the row's member it fills, the resource a refusal names and, for the member's id,
// the source of that text.
template <class Terminal, class Visit>
[[gnu::always_inline]] inline void visit_terminal_texts(Terminal& terminal, const std::string* legacy, Visit&& visit) {
  using Row = compiled_design::CompiledNetTerminal;
  if (legacy != nullptr) visit(&Row::legacy_display_designator, *legacy, "public_terminal_legacy_display_designator");
  visit(&Row::id, terminal.terminal_id, "public_terminal_id", kOwnId);
  visit(&Row::designator, terminal.terminal_designator, "public_terminal_designator");
  visit(&Row::pin, terminal.terminal_pin, "public_terminal_pin");
  visit(&Row::pin_name, terminal.terminal_pin_name, "public_terminal_pin_name");
  visit(&Row::pin_type, shared_pin_type(terminal.carried_code), "public_terminal_pin_type");
  visit(&Row::component_uid, terminal.terminal_component_uid, "public_terminal_component_uid");
  visit(&Row::pin_uid, terminal.terminal_pin_uid, "public_terminal_pin_uid");
}
// `kept` gives the role and object id, `endpoint` the rest (see public_net_row).
template <class Kept, class Endpoint, class Visit>
[[gnu::always_inline]] inline void visit_endpoint_texts(Kept& kept, Endpoint& endpoint, Visit&& visit) {
  using Row = compiled_design::CompiledNetEndpoint;
  static constexpr std::string_view kPowerPort = "power_port";
  visit(&Row::id, endpoint.endpoint_id, "public_endpoint_id", kOwnId);
  if (kept.endpoint_role == "harness_power") {
    visit(&Row::role, kPowerPort, "public_endpoint_role");
  } else {
    visit(&Row::role, kept.endpoint_role, "public_endpoint_role");
  }
  visit(&Row::element_id, endpoint.endpoint_element_id, "public_endpoint_element_id");
  visit(&Row::object_id, kept.endpoint_object_id, "public_endpoint_object_id");
  visit(&Row::name, endpoint.endpoint_name, "public_endpoint_name");
  visit(&Row::parent_id, endpoint.endpoint_parent_id, "public_endpoint_parent_id");
  visit(&Row::designator, endpoint.endpoint_designator, "public_endpoint_designator");
  visit(&Row::pin, endpoint.endpoint_pin, "public_endpoint_pin");
  visit(&Row::pin_name, endpoint.endpoint_pin_name, "public_endpoint_pin_name");
}
// An item's texts are all shared texts, read from the net's item as they are: a table of them
// serves every item.
struct ItemText {
  core::SharedText compiled_design::CompiledNetItem::*row;
  core::SharedText compiled_net::CompiledNetItem::*net;
  std::string_view resource;
};
constexpr std::array<ItemText, 10> kItemTexts{{
    {&compiled_design::CompiledNetItem::id, &compiled_net::CompiledNetItem::item_id, "public_item_id"},
    {&compiled_design::CompiledNetItem::kind, &compiled_net::CompiledNetItem::item_kind, "public_item_kind"},
    {&compiled_design::CompiledNetItem::name, &compiled_net::CompiledNetItem::item_name, "public_item_name"},
    {&compiled_design::CompiledNetItem::parent_id, &compiled_net::CompiledNetItem::item_parent_id,
     "public_item_parent_id"},
    {&compiled_design::CompiledNetItem::element_id, &compiled_net::CompiledNetItem::item_element_id,
     "public_item_element_id"},
    {&compiled_design::CompiledNetItem::object_id, &compiled_net::CompiledNetItem::item_object_id,
     "public_item_object_id"},
    {&compiled_design::CompiledNetItem::designator, &compiled_net::CompiledNetItem::item_designator,
     "public_item_designator"},
    {&compiled_design::CompiledNetItem::pin, &compiled_net::CompiledNetItem::item_pin, "public_item_pin"},
    {&compiled_design::CompiledNetItem::pin_name, &compiled_net::CompiledNetItem::item_pin_name,
     "public_item_pin_name"},
    {&compiled_design::CompiledNetItem::physical_document_id, &compiled_net::CompiledNetItem::item_physical_document,
     "public_item_physical_document_id"},
}};
// Each text of the table in turn, its fields known where it is visited: the id first, from
// `id`, then the rest.
template <class Item, class Visit, std::size_t... K>
[[gnu::always_inline]] inline void visit_item_texts(Item& item, TextSource id, Visit&& visit,
                                                    std::index_sequence<K...>) {
  visit(kItemTexts[0].row, item.*kItemTexts[0].net, kItemTexts[0].resource, id);
  (visit(kItemTexts[K + 1].row, item.*kItemTexts[K + 1].net, kItemTexts[K + 1].resource), ...);
}
template <class Item, class Visit>
[[gnu::always_inline]] inline void visit_item_texts(Item& item, TextSource id, Visit&& visit) {
  static_assert(kItemTexts[0].row == &compiled_design::CompiledNetItem::id);
  visit_item_texts(item, id, visit, std::make_index_sequence<kItemTexts.size() - 1>());
}

// The visit that builds a row's member `out` through `copy`: each text from its source, shared
// through `texts` unless it is an id taken otherwise.
template <class Out>
[[gnu::always_inline]] inline auto share_into(BudgetTexts& copy, Out& out, compiled_design::SharedTextTable& texts) {
  return [&copy, &out, &texts](auto field, auto& text, std::string_view resource, TextSource source = {})
             __attribute__((always_inline)) {
               if (source.own || source.same != nullptr) {
                 copy.own(out.*field, text, source.same);
               } else {
                 copy.share(out.*field, text, resource, texts);
               }
             };
}

// The values of a row's member that are not texts, each handed to `visit` with the field of the
// row's member it fills: a build sets them, a match compares them.
template <class Visit>
[[gnu::always_inline]] inline void visit_terminal_values(const compiled_net::CompiledTerminal& terminal,
                                                         Visit&& visit) {
  using Row = compiled_design::CompiledNetTerminal;
  visit(&Row::occurrence_key, terminal.component_key);
  visit(&Row::carried_first, terminal.object_key);
  visit(&Row::pin_source_ordinal, terminal.object_key);
  visit(&Row::carried_second, static_cast<std::uint64_t>(terminal.part_index));
}
template <class Visit>
[[gnu::always_inline]] inline void visit_item_values(const compiled_net::CompiledNetItem& item, std::uint8_t tag,
                                                     Visit&& visit) {
  using Row = compiled_design::CompiledNetItem;
  visit(&Row::connection_point, published_point(item.location()));
  visit(&Row::removed, item.removed);
  visit(&Row::inferred_from_harness, item.in_harness);
  // The gathering tags each item with the position of its list, in the order of the lists.
  visit(&Row::source_list, static_cast<compiled_design::NetItemList>(tag));
}
template <class Out>
[[gnu::always_inline]] inline auto set_into(Out& out) {
  return [&out](auto field, const auto& value) __attribute__((always_inline)) { out.*field = value; };
}

// The source of an item's id: the copy the row's terminal or endpoint holds when the id is that
// member's, else the item's own (no member made apart holds it).
TextSource item_id_source(const GatheredItem& entry, std::span<const compiled_design::CompiledNetTerminal> terminals,
                          std::span<const compiled_design::CompiledNetEndpoint> endpoints) {
  switch (entry.id_of) {
    case ItemIdOf::Terminal:
      return {true, &terminals[entry.member].id};
    case ItemIdOf::Endpoint:
      return {true, &endpoints[entry.member].id};
    case ItemIdOf::NoMember:
      break;
  }
  return kOwnId;
}

// Whether the members a row would build from `net` read exactly as those of `source`, and the
// texts the build would charge for them: those `source` was charged when they are known (the
// texts then are compared alone, most of them by their copies, and their bytes are not read),
// else the texts' own lengths.
class MemberMatch {
 public:
  explicit MemberMatch(const MemberTextBytes* known) {
    if (known == nullptr) return;
    texts_ = TextLengths::of_passed(known->members);
    tally_ = false;
  }

  template <class Net>
  bool run(Net& net, std::span<const GatheredItem> items, const compiled_design::CompiledNetRow& source) {
    const auto& read = std::as_const(net);
    if (!match_members(read, items.size(), source)) return false;
    const auto lists = item_lists(read, read.rare_members());
    for (std::size_t k = 0; k < items.size() && same_; ++k) {
      match_item((*lists[items[k].tag])[items[k].position], items[k].tag, source.items[k]);
    }
    return same_;
  }
  // The same for a flat net, whose row keeps its items in the order of its lists: they are read
  // there, gathered nowhere.
  template <class Net>
  bool run_in_list_order(Net& net, const compiled_design::CompiledNetRow& source) {
    const auto& read = std::as_const(net);
    const auto lists = item_lists(read, read.rare_members());
    std::size_t count = 0;
    for (const auto* list : lists) {
      if (core::add_wraps(count, list->size(), &count)) return false;
    }
    if (!match_members(read, count, source)) return false;
    std::size_t k = 0;
    for (std::uint8_t tag = 0; tag < lists.size() && same_; ++tag) {
      for (std::size_t at = 0; at < lists[tag]->size() && same_; ++at) {
        match_item((*lists[tag])[at], tag, source.items[k++]);
      }
    }
    return same_;
  }
  // Charges every text the match met at once: the total the build would reach charging them in
  // turn.
  bool charge_passing(const GeneratedTexts& generated) const { return generated.charge_passing(texts_); }
  std::uint64_t charged_bytes() const { return texts_.sum(); }

 private:
  template <class Row>
  [[gnu::always_inline]] auto against(const Row& row) {
    return [this, &row](auto field, const auto& text, std::string_view, TextSource = {})
               __attribute__((always_inline)) {
      if (!same_) return;
      same_ = row.*field == text;
      if (tally_) texts_.add(std::string_view(text).size());
    };
  }
  template <class Row>
  [[gnu::always_inline]] auto same_values(const Row& row) {
    return [this, &row](auto field, const auto& value) __attribute__((always_inline)) {
      same_ = same_ && row.*field == value;
    };
  }
  // The terminals and endpoints of `net` against those of `source`, once the lists are as long
  // as the source's and the net has `items` items as the source has.
  bool match_members(const compiled_net::CompiledNet& net, std::size_t items,
                     const compiled_design::CompiledNetRow& source) {
    if (net.terminals.size() != source.terminals.size() || net.endpoints.size() != source.endpoints.size() ||
        items != source.items.size()) {
      return false;
    }
    for (std::size_t k = 0; k < net.terminals.size() && same_; ++k) {
      const compiled_net::CompiledTerminal& terminal = net.terminals[k];
      const compiled_design::CompiledNetTerminal& row = source.terminals[k];
      // The legacy designator is the one of the terminal's id and component, both compared
      // below: a source built through the same component rows holds the very one this terminal
      // would be given, so it is only tallied (an empty one adds nothing).
      if (tally_) texts_.add(row.legacy_display_designator.size());
      visit_terminal_texts(terminal, nullptr, against(row));
      visit_terminal_values(terminal, same_values(row));
    }
    for (std::size_t k = 0; k < net.endpoints.size() && same_; ++k) {
      const compiled_net::CompiledEndpoint& endpoint = net.endpoints[k];
      const compiled_design::CompiledNetEndpoint& row = source.endpoints[k];
      visit_endpoint_texts(endpoint, endpoint, against(row));
      same_ = same_ && published_point(endpoint.location()) == row.connection_point;
    }
    return same_;
  }
  [[gnu::always_inline]] void match_item(const compiled_net::CompiledNetItem& item, std::uint8_t tag,
                                         const compiled_design::CompiledNetItem& row) {
    visit_item_texts(item, {}, against(row));
    visit_item_values(item, tag, same_values(row));
  }

  bool same_ = true;
  TextLengths texts_;
  bool tally_ = true;
};

void prefetch_member_texts(const compiled_net::CompiledTerminal& terminal) {
  prefetch_copies(terminal.terminal_id, terminal.terminal_designator, terminal.terminal_pin, terminal.terminal_pin_name,
                  terminal.terminal_component_uid, terminal.terminal_pin_uid);
}
void prefetch_member_texts(const compiled_net::CompiledEndpoint& endpoint) {
  prefetch_copies(endpoint.endpoint_id, endpoint.endpoint_role, endpoint.endpoint_element_id,
                  endpoint.endpoint_object_id, endpoint.endpoint_name, endpoint.endpoint_parent_id,
                  endpoint.endpoint_designator, endpoint.endpoint_pin, endpoint.endpoint_pin_name);
}
void prefetch_member_texts(const compiled_net::CompiledNetItem& item) {
  for (const ItemText& text : kItemTexts) prefetch_copies(item.*text.net);
}

// A net's first members, which the walk within the net reaches before it asks for any: the walks
// over a list of nets ask for them instead, in three steps as far apart as each step needs the
// last one's lines. kNetsAhead nets ahead come the lines of the first members themselves, half as
// far the records of their texts' copies, and a quarter as far the bytes of their ids.
constexpr std::size_t kFirstMembers = kMembersAhead;
constexpr std::size_t kNetsAhead = 16;

template <class Member>
void prefetch_first_members(const std::vector<Member>& list) {
  const char* at = reinterpret_cast<const char*>(list.data());
  const std::size_t bytes = std::min(list.size(), kFirstMembers) * sizeof(Member);
  for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(at + offset);
}
template <class Member>
void prefetch_first_member_texts(const std::vector<Member>& list) {
  for (std::size_t k = 0; k < std::min(list.size(), kFirstMembers); ++k) prefetch_member_texts(list[k]);
}
template <class Member, class Id>
void prefetch_first_member_ids(const std::vector<Member>& list, Id Member::*id) {
  for (std::size_t k = 0; k < std::min(list.size(), kFirstMembers); ++k) __builtin_prefetch((list[k].*id).data());
}

// The row of `net`, its texts copied when `Net` is const and moved out of the net otherwise
// (each charged either way); `given` is the same net, through which every text the parent
// interface rows never read is taken, so a caller that still builds those may give up the rest:
// through `net` come the net's id and physical documents and each endpoint's role and object
// id. The items are put in order first, while every id they are sorted by is still in the net.
// When the members the row would build read as those of `members_of`, the row holds that row's
// lists, charged as its own would be, and the net's members are left as they are.
template <class Net, class Given>
DesignResult<void> public_net_row(compiled_design::CompiledNetRow& row, Net& net, Given& given,
                                  std::span<const compiled_design::CompiledComponentRow> components,
                                  const PublicComponentIndex& component_index, AssemblyBudget& budget,
                                  compiled_design::SharedTextTable& texts,
                                  const compiled_design::CompiledNetRow* members_of,
                                  const MemberTextBytes* members_of_bytes, MemberTextBytes* charged) {
  compiled_net::CompiledNetRareMembers none;
  auto& given_rare = rare_members_of(given, none);
  BudgetTexts copy{budget};
  // Every text of the row is charged to this one total, through `copy` or the budget.
  const std::uint64_t row_before = copy.generated.total;
  LegacyDesignators legacy_designators(components, component_index);
  // A flat net's row keeps its items in the order of its lists, so a flat net whose members
  // read as its source's is matched there and its items are gathered only for a row of its own.
  const bool flat = net.scope == compiled_net::kCompiledFlatScope;
  MemberMatch match(members_of != nullptr ? members_of_bytes : nullptr);
  bool shared = members_of != nullptr && flat && match.run_in_list_order(net, *members_of) &&
                match.charge_passing(copy.generated);
  DesignResult<std::vector<GatheredItem>> items;
  if (!shared) {
    items = ordered_items(net);
    if (!items) return platform::forward_error(items);
    shared = members_of != nullptr && !flat && match.run(net, *items, *members_of) &&
             match.charge_passing(copy.generated);
  }
  MemberTextBytes bytes;
  if (shared) {
    row.terminals = members_of->terminals;
    row.endpoints = members_of->endpoints;
    row.items = members_of->items;
    bytes.members = match.charged_bytes();
    if (members_of_bytes != nullptr) {
      bytes.terminal_internal = members_of_bytes->terminal_internal;
    } else {
      for (const compiled_design::CompiledNetTerminal& terminal : row.terminals) {
        bytes.terminal_internal += internal_terminal_bytes(terminal);
      }
    }
  } else {
    // Every member text below is charged through `copy`, and nothing else is.
    const std::uint64_t members_before = copy.generated.total;
    std::vector<compiled_design::CompiledNetTerminal> terminals;
    if (auto reserved = reserve_items(terminals, net.terminals.size(), kRowPhase, "public_net_terminals");
        !reserved) {
      return platform::forward_error(reserved);
    }
    // Each member is built in its place in its list, which has room for all of them: a member
    // left unfinished by a refusal goes with the list.
    for (std::size_t k = 0; k < given.terminals.size(); ++k) {
      auto& terminal = given.terminals[k];
      if (k + kMembersAhead < given.terminals.size()) prefetch_member_texts(given.terminals[k + kMembersAhead]);
      if (k + kMembersAhead / 2 < given.terminals.size()) {
        __builtin_prefetch(given.terminals[k + kMembersAhead / 2].terminal_id.data());
      }
      compiled_design::CompiledNetTerminal& out = terminals.emplace_back();
      visit_terminal_texts(terminal, legacy_designators.of(terminal),
                           share_into(copy, out, texts));
      if (!copy.result) return platform::forward_error(copy.result);
      visit_terminal_values(terminal, set_into(out));
      bytes.terminal_internal += internal_terminal_bytes(out);
    }
    std::vector<compiled_design::CompiledNetEndpoint> endpoints;
    if (auto reserved = reserve_items(endpoints, net.endpoints.size(), kRowPhase, "public_net_endpoints");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (std::size_t k = 0; k < net.endpoints.size(); ++k) {
      auto& endpoint = given.endpoints[k];
      if (k + kMembersAhead < given.endpoints.size()) prefetch_member_texts(given.endpoints[k + kMembersAhead]);
      if (k + kMembersAhead / 2 < given.endpoints.size()) {
        __builtin_prefetch(given.endpoints[k + kMembersAhead / 2].endpoint_id.data());
      }
      compiled_design::CompiledNetEndpoint& out = endpoints.emplace_back();
      visit_endpoint_texts(net.endpoints[k], endpoint, share_into(copy, out, texts));
      if (!copy.result) return platform::forward_error(copy.result);
      out.connection_point = published_point(endpoint.location());
    }
    std::vector<compiled_design::CompiledNetItem> row_items;
    if (auto reserved = reserve_items(row_items, std::max<std::uint64_t>(items->size(), 4), kRowPhase,
                                      "public_net_items", items->size());
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (std::size_t k = 0; k < items->size(); ++k) {
      const GatheredItem& entry = (*items)[k];
      if (k + kMembersAhead < items->size()) prefetch_member_texts(*(*items)[k + kMembersAhead].item);
      auto& item = (*item_lists(given, given_rare)[entry.tag])[entry.position];
      compiled_design::CompiledNetItem& out = row_items.emplace_back();
      visit_item_texts(item, item_id_source(entry, terminals, endpoints), share_into(copy, out, texts));
      if (!copy.result) return platform::forward_error(copy.result);
      visit_item_values(item, entry.tag, set_into(out));
    }
    bytes.members = copy.generated.total - members_before;
    if (!platform::try_allocating([&] {
          row.terminals = std::move(terminals);
          row.endpoints = std::move(endpoints);
          row.items = std::move(row_items);
        })) {
      return std::unexpected(allocation_failed(kRowPhase, "public_net_members", 3));
    }
  }
  // A row that holds the lists of `members_of` lists the very ids that row was charged for.
  const MemberTextBytes* known = shared ? members_of_bytes : nullptr;
  auto terminal_ids = list_member_ids(row.terminals, budget, known ? &known->terminal_ids : nullptr, bytes.terminal_ids);
  if (!terminal_ids) return platform::forward_error(terminal_ids);
  row.terminal_ids = std::move(*terminal_ids);
  auto endpoint_ids = list_member_ids(row.endpoints, budget, known ? &known->endpoint_ids : nullptr, bytes.endpoint_ids);
  if (!endpoint_ids) return platform::forward_error(endpoint_ids);
  row.endpoint_ids = std::move(*endpoint_ids);
  auto item_ids = list_member_ids(row.items, budget, known ? &known->item_ids : nullptr, bytes.item_ids);
  if (!item_ids) return platform::forward_error(item_ids);
  row.item_ids = std::move(*item_ids);
  const std::uint64_t hierarchy_before = copy.generated.total;
  if (given.hierarchy) {
    auto& hierarchy = *given.hierarchy;
    compiled_design::CompiledNetHierarchyLink link;
    copy.take(link.parent_entry, hierarchy.hierarchy_parent_entry, "public_hierarchy_parent_entry");
    copy.take(link.link_name, hierarchy.hierarchy_link_name, "public_hierarchy_link_name");
    copy.take(link.child_name, hierarchy.hierarchy_child_name, "public_hierarchy_child_name");
    copy.take(link.child_ids, hierarchy.hierarchy_child_ids, "public_hierarchy_child_ids");
    copy(link.match_kind, hierarchy.hierarchy_match_kind, "public_hierarchy_match_kind");
    if (!copy.result) return platform::forward_error(copy.result);
    if (!platform::try_allocating([&] { row.hierarchy_link = std::move(link); })) {
      return std::unexpected(allocation_failed(kRowPhase, "public_hierarchy_link", 1));
    }
  }
  bytes.internal = bytes.terminal_internal + (copy.generated.total - hierarchy_before);
  copy.take(row.id, net.net_id, "public_net_id");
  copy.take(row.name, given.net_name, "public_net_name");
  copy.take(row.original_name, given.original_name, "public_net_original_name");
  copy.take(row.override_name, given_rare.override_name, "public_net_override_name");
  copy(row.scope, net.scope, "public_net_scope");
  copy.take(row.logical_document_id, given.logical_document_id, "public_net_logical_document_id");
  copy.take(row.physical_document_ids, net.physical_documents, "public_net_physical_document_ids");
  copy.take(row.aliases, given.aliases, "public_net_aliases");
  copy.take(row.source_net_ids, given.source_net_ids, "public_net_source_ids");
  copy.take(row.parent_net_id, given_rare.parent_net_id, "public_net_parent_id");
  copy.take(row.child_net_id, given_rare.child_net_id, "public_net_child_id");
  copy.take(row.link_ids, given.link_ids, "public_net_link_ids");
  if (!copy.result) return platform::forward_error(copy.result);
  row.auto_named = net.auto_named;
  row.single_pin = net.single_pin;
  bytes.row = copy.generated.total - row_before;
  if (charged != nullptr) *charged = bytes;
  return {};
}

// The row `build` makes in place, returned as it stands (or the error that stopped it), so that
// the row is never moved out of a place of its own on the way.
template <class Build>
DesignResult<compiled_design::CompiledNetRow> built_row(Build&& build) {
  DesignResult<compiled_design::CompiledNetRow> row(std::in_place);
  if (auto built = build(*row); !built) row = platform::forward_error(built);
  return row;
}

}  // namespace

void prefetch_public_net_row_reads(std::span<const compiled_net::CompiledNet> nets, std::size_t at) {
  if (at + kNetsAhead < nets.size()) {
    const compiled_net::CompiledNet& net = nets[at + kNetsAhead];
    prefetch_first_members(net.terminals);
    prefetch_first_members(net.endpoints);
    prefetch_first_members(net.active_items);
    prefetch_first_members(net.lines);
  }
  if (at + kNetsAhead / 2 < nets.size()) {
    const compiled_net::CompiledNet& net = nets[at + kNetsAhead / 2];
    prefetch_first_member_texts(net.terminals);
    prefetch_first_member_texts(net.endpoints);
    prefetch_first_member_texts(net.active_items);
    prefetch_first_member_texts(net.lines);
    __builtin_prefetch(net.net_id.data());
  }
  if (at + kNetsAhead / 4 < nets.size()) {
    const compiled_net::CompiledNet& net = nets[at + kNetsAhead / 4];
    prefetch_first_member_ids(net.terminals, &compiled_net::CompiledTerminal::terminal_id);
    prefetch_first_member_ids(net.endpoints, &compiled_net::CompiledEndpoint::endpoint_id);
    prefetch_first_member_ids(net.active_items, &compiled_net::CompiledNetItem::item_id);
    prefetch_first_member_ids(net.lines, &compiled_net::CompiledNetItem::item_id);
  }
}

DesignResult<void> build_public_net_row_into(compiled_design::CompiledNetRow& row, const compiled_net::CompiledNet& net,
                                             std::span<const compiled_design::CompiledComponentRow> components,
                                             const PublicComponentIndex& component_index, AssemblyBudget& budget,
                                             compiled_design::SharedTextTable& texts,
                                             const compiled_design::CompiledNetRow* members_of,
                                             const MemberTextBytes* members_of_bytes, MemberTextBytes* charged) {
  return public_net_row(row, net, net, components, component_index, budget, texts, members_of, members_of_bytes,
                        charged);
}

DesignResult<void> build_public_net_row_into(compiled_design::CompiledNetRow& row, compiled_net::CompiledNet&& net,
                                             std::span<const compiled_design::CompiledComponentRow> components,
                                             const PublicComponentIndex& component_index, AssemblyBudget& budget,
                                             compiled_design::SharedTextTable& texts,
                                             const compiled_design::CompiledNetRow* members_of,
                                             const MemberTextBytes* members_of_bytes, MemberTextBytes* charged) {
  auto built =
      public_net_row(row, net, net, components, component_index, budget, texts, members_of, members_of_bytes, charged);
  // What the row did not take goes now rather than with the net's list, so that a list given up
  // shrinks as its rows are built.
  net = compiled_net::CompiledNet{};
  return built;
}

DesignResult<void> build_public_net_row_keeping_interface_reads_into(
    compiled_design::CompiledNetRow& row, compiled_net::CompiledNet& net,
    std::span<const compiled_design::CompiledComponentRow> components, const PublicComponentIndex& component_index,
    AssemblyBudget& budget, compiled_design::SharedTextTable& texts, MemberTextBytes* charged) {
  auto built =
      public_net_row(row, std::as_const(net), net, components, component_index, budget, texts, nullptr, nullptr, charged);
  // Let go with their room: an empty list assigned to a vector keeps the room it had.
  platform::release_room(net.terminals);
  compiled_net::CompiledNetRareMembers none;
  for (auto* list : item_lists(net, rare_members_of(net, none))) platform::release_room(*list);
  return built;
}

DesignResult<compiled_design::CompiledNetRow> build_public_net_row(
    const compiled_net::CompiledNet& net, std::span<const compiled_design::CompiledComponentRow> components,
    const PublicComponentIndex& component_index, AssemblyBudget& budget, compiled_design::SharedTextTable& texts,
    const compiled_design::CompiledNetRow* members_of) {
  return built_row([&](compiled_design::CompiledNetRow& row) {
    return build_public_net_row_into(row, net, components, component_index, budget, texts, members_of);
  });
}

DesignResult<compiled_design::CompiledNetRow> build_public_net_row(
    compiled_net::CompiledNet&& net, std::span<const compiled_design::CompiledComponentRow> components,
    const PublicComponentIndex& component_index, AssemblyBudget& budget, compiled_design::SharedTextTable& texts,
    const compiled_design::CompiledNetRow* members_of) {
  return built_row([&](compiled_design::CompiledNetRow& row) {
    return build_public_net_row_into(row, std::move(net), components, component_index, budget, texts, members_of);
  });
}

DesignResult<compiled_design::CompiledNetRow> build_public_net_row_keeping_interface_reads(
    compiled_net::CompiledNet& net, std::span<const compiled_design::CompiledComponentRow> components,
    const PublicComponentIndex& component_index, AssemblyBudget& budget,
    compiled_design::SharedTextTable& texts) {
  return built_row([&](compiled_design::CompiledNetRow& row) {
    return build_public_net_row_keeping_interface_reads_into(row, net, components, component_index, budget, texts);
  });
}

}  // namespace norvex::design::internal::assembly_parts::public_rows
