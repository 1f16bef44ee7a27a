/*
 * Joins the nets of child sheets to the nets of the sheet that places them, then runs the joins by
 * name that cover the whole design. A linker files the nets under their documents and checks the
 * hierarchy first. Then, child by child, it finds the sheet entries of the placement, orders them
 * and looks up child ports for each. A match adds a row to the context and a join to its closure.
 * Indexes are mostly built on first use and hold views into the input, so nets and hierarchy must
 * stay alive and unchanged while linking runs.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/parent_linking.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "core/seeded_hash.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/link_identities.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/link_rows.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/multisheet_groups.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/relative_names.hpp"
#include "design/internal/physical_hierarchy/entry_index.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {
namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;
using physical_hierarchy::PhysicalDocument;
using physical_hierarchy::PhysicalSheetSymbol;
using ParentFault = physical_hierarchy::ParentOccurrenceIndex::Fault;

DesignError linking_invariant(std::string_view reason) { return invariant_failed(kScalarPhase, std::string(reason)); }

std::string_view parent_fault_reason(ParentFault fault) {
  switch (fault) {
    case ParentFault::NoSymbol:
    case ParentFault::UnknownSymbol: return "child physical document has no parent sheet-symbol row";
    case ParentFault::UnknownDocument: return "child physical document has no parent row";
    case ParentFault::Inconsistent: break;
  }
  return "physical parent, child, and sheet-symbol identities disagree";
}
DesignError index_allocation(std::string_view resource) { return allocation_failed(kScalarPhase, resource, 1); }

using NameIndex =
    std::unordered_map<std::string_view, std::vector<std::uint32_t>, naming::IgnoreCaseHash, naming::IgnoreCaseEqual>;

// The sheet-entry endpoints of one parent document's linkable nets, in the order they are met
// (net by net, endpoint by endpoint), found by the texts that tie an entry to the placement
// of its symbol: its parent identity, each prefix of its element identity that ends before a
// "_", and the symbol part of an element identity "<symbol>_<entry name>".
struct EntryCandidate {
  const CompiledNet* net;
  const CompiledEndpoint* endpoint;
};
// The map keys are views into the endpoints' own texts and the lists hold rising positions in
// candidates, so this struct can be moved, but the nets behind it must not change. One entry can
// stand in several maps and under several prefixes.
struct ParentEntries {
  std::vector<EntryCandidate> candidates;
  std::map<std::string_view, std::vector<std::uint32_t>> by_parent_id;
  std::map<std::string_view, std::vector<std::uint32_t>> by_element_prefix;
  std::map<std::string_view, std::vector<std::uint32_t>> by_symbol_part;
};

constexpr std::string_view kSymbolPrefix = "sheet_symbol:";
constexpr std::string_view kSymbolSeparator = ":sheet_symbol:";

void add_position(std::map<std::string_view, std::vector<std::uint32_t>>& index, std::string_view key,
                  std::uint32_t position) {
  std::vector<std::uint32_t>& list = index[key];
  if (list.empty() || list.back() != position) list.push_back(position);
}

ParentEntries index_parent_entries(const std::vector<const CompiledNet*>& parent_nets, const ScalarLinkSet& link_set) {
  ParentEntries index;
  for (const CompiledNet* net : parent_nets) {
    if (!link_set.contains(*net)) continue;
    for (const CompiledEndpoint& endpoint : net->endpoints) {
      if (endpoint.endpoint_role != "sheet_entry") continue;
      const auto position = static_cast<std::uint32_t>(index.candidates.size());
      index.candidates.push_back({net, &endpoint});
      add_position(index.by_parent_id, endpoint.endpoint_parent_id, position);
      const std::string_view element = endpoint.endpoint_element_id;
      // The search starts at index 1, so a leading underscore never yields an empty prefix.
      // "S2_REPEAT(D)" gives "S2"; "sheet_symbol:7_X" gives "sheet" and "sheet_symbol:7". Each
      // prefix is filed because a symbol's identity can contain underscores itself, and nothing
      // here tells which underscore ends it.
      for (std::size_t at = element.find('_', 1); at != std::string_view::npos; at = element.find('_', at + 1)) {
        add_position(index.by_element_prefix, element.substr(0, at), position);
      }
      const std::string_view name = endpoint.endpoint_name;
      // The size test comes first: it keeps the index of the underscore from wrapping below zero
      // and makes sure that something is left in front of it. With the name "X",
      // "sheet_symbol:7_X" gives the part "sheet_symbol:7"; a part such as "S2" lacks the prefix
      // and is not filed here.
      if (element.size() > name.size() + 1 && element.ends_with(name) &&
          element[element.size() - name.size() - 1] == '_') {
        const std::string_view part = element.substr(0, element.size() - name.size() - 1);
        if (part.starts_with(kSymbolPrefix)) add_position(index.by_symbol_part, part, position);
      }
    }
  }
  return index;
}

// The positions of the entries that belong to a placement, in the order they were met.
std::vector<std::uint32_t> entries_of_row(const ParentEntries& index, const PhysicalSheetSymbol& row) {
  std::vector<std::uint32_t> positions;
  const auto take = [&](const std::map<std::string_view, std::vector<std::uint32_t>>& map, std::string_view key) {
    const auto found = map.find(key);
    if (found != map.end()) positions.insert(positions.end(), found->second.begin(), found->second.end());
  };
  const std::string_view object = row.source_object_id;
  // A placement with a source object is matched by that identity alone, and the logical identity
  // serves only when there is none. Entries with an empty parent identity are filed under the
  // empty key, so without this test a placement without an object would pick them all up.
  if (!object.empty()) {
    take(index.by_parent_id, object);
    take(index.by_element_prefix, object);
  } else {
    const std::string_view symbol = row.logical_sheet_symbol_id;
    // Stepping by one character lets two separators share a colon. In
    // "T:sheet_symbol:sheet_symbol:7" the first hit leaves "sheet_symbol:7", which is looked up;
    // the second begins at the colon that ended the first and leaves "7", which fails the prefix
    // test.
    for (std::size_t at = symbol.find(kSymbolSeparator); at != std::string_view::npos;
         at = symbol.find(kSymbolSeparator, at + 1)) {
      const std::string_view part = symbol.substr(at + kSymbolSeparator.size());
      if (part.starts_with(kSymbolPrefix)) take(index.by_symbol_part, part);
    }
  }
  // An entry can be found by its parent identity and by an element prefix at once, yet it must be
  // taken up just once, or its links and counts would double. Sorting also brings the positions
  // back to the order in which they were met.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

// The linkable nets of a parent document by the names that name them (their own name and
// their net labels), with the bus ranges their bus member endpoints carry, for the parent of
// a REPEAT entry on a channel.
struct ParentNames {
  // Both ends are inclusive and low is never above high, since the bounds are put in order when a
  // range is stored: D[4..1] becomes low 1 and high 4.
  struct Range {
    std::string_view prefix;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
  };
  NameIndex named;
  std::vector<std::vector<Range>> ranges;  // per net of the document's list
};

DesignResult<ParentNames> index_parent_names(const std::vector<const CompiledNet*>& parent_nets,
                                             const ScalarLinkSet& link_set, const project::DesignLimits& limits) {
  ParentNames index;
  index.ranges.resize(parent_nets.size());
  // A label that repeats the net's own name, in whatever case, is filed once. A second filing
  // would make one net look like two to find_repeat_parent, which then would choose neither.
  const auto name = [&](std::string_view text, std::uint32_t position) {
    std::vector<std::uint32_t>& list = index.named[text];
    if (list.empty() || list.back() != position) list.push_back(position);
  };
  for (std::uint32_t i = 0; i < parent_nets.size(); ++i) {
    const CompiledNet& net = *parent_nets[i];
    if (!link_set.contains(net)) continue;
    name(net.net_name, i);
    for (const CompiledEndpoint& endpoint : net.endpoints) {
      const std::string_view role = endpoint.endpoint_role;
      if (role == "net_label") name(endpoint.endpoint_name, i);
      if (role != "bus_entry_member" && role != "bus_member") continue;
      auto range =
          local_aggregate::parse_bus_range(endpoint.endpoint_name, limits.bus_members_per_expression, kScalarPhase);
      if (!range) return platform::forward_error(range);
      // A name that is not a range comes back as an empty optional and is passed over, whereas an
      // error from the parser stops the linking.
      if (!*range) continue;
      index.ranges[i].push_back(
          {(*range)->prefix, std::min((*range)->first, (*range)->last), std::max((*range)->first, (*range)->last)});
    }
  }
  return index;
}

// The port endpoints of a child document's linkable nets by name (ignoring case) and bus
// member index, in net order and endpoint order.
struct PortKey {
  std::string_view name;
  std::optional<std::uint64_t> member;
};
// The presence of a member index is hashed apart from its value, so a port of member 0 and a port
// without a member give different words. The name goes through the hash that ignores case because
// PortKeyEqual ignores it too, and equal keys must hash alike.
struct PortKeyHash {
  std::size_t operator()(const PortKey& key) const {
    const std::uint64_t words[] = {naming::hash_ignore_case(key.name), key.member.has_value(), key.member.value_or(0)};
    return core::hash_words(words);
  }
};
struct PortKeyEqual {
  bool operator()(const PortKey& a, const PortKey& b) const {
    return a.member == b.member && naming::compare_ignore_case(a.name, b.name) == 0;
  }
};
struct ChildPort {
  std::uint32_t net;  // in the document's list
  const CompiledEndpoint* endpoint;
};
using ChildPorts = std::unordered_map<PortKey, std::vector<ChildPort>, PortKeyHash, PortKeyEqual>;

// Nets are walked in order, so the ports of one net stand next to each other in each list.
// match_child_nets relies on this when it groups ports by comparing with the last match only.
ChildPorts index_child_ports(const std::vector<const CompiledNet*>& child_nets, const ScalarLinkSet& link_set) {
  ChildPorts index;
  for (std::uint32_t i = 0; i < child_nets.size(); ++i) {
    if (!link_set.contains(*child_nets[i])) continue;
    for (const CompiledEndpoint& endpoint : child_nets[i]->endpoints) {
      if (endpoint.endpoint_role != "port") continue;
      index[{endpoint.endpoint_name, endpoint.bus_member_index()}].push_back({i, &endpoint});
    }
  }
  return index;
}

// The order of a net's least matching port: its object order, element identity, endpoint identity.
using PortOrder = std::tuple<std::uint64_t, std::string_view, std::string_view>;
PortOrder port_order(const CompiledEndpoint& endpoint) {
  return {endpoint.object_key, endpoint.endpoint_element_id, endpoint.endpoint_id};
}

// A net with several ports of the wanted name is one match, not several: the identities of those
// ports are gathered in object_ids without repeats, and least keeps the smallest port order, by
// which the matches are ranked.
struct MatchingChildNet {
  const CompiledNet* net;
  std::vector<std::string_view> object_ids;
  PortOrder least;
};

void add_object_id(std::vector<std::string_view>& ids, std::string_view id) {
  if (id.empty() || std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(id);
}

// What one child document needs from the indexes of its parent and of itself.
struct DocumentIndexes {
  // The list is filled before linking starts, and the three pointers stay null until a link first
  // needs them: entries and names when the document acts as a parent, ports when it acts as a
  // child. The positions inside names and ports refer to this list, so it must not change
  // afterwards.
  std::vector<const CompiledNet*> nets;
  std::unique_ptr<ParentEntries> entries;
  std::unique_ptr<ParentNames> names;
  std::unique_ptr<ChildPorts> ports;
};

class ParentLinker {
 public:
  ParentLinker(const physical_hierarchy::PhysicalRows& hierarchy, const std::vector<CompiledNet>& nets,
               const ScalarLinkSet& link_set, InterSheetScalarContext& context)
      : hierarchy_(hierarchy), nets_(nets), link_set_(link_set), context_(context), identities_(kScalarPhase) {}

  // The index must be complete before the first child is linked, since a parent's nets may stand
  // anywhere in the input. Children follow the order of the hierarchy rows, which thus sets the
  // order of the link rows, and the first error ends the run.
  DesignResult<void> run() {
    if (auto r = index(); !r) return r;
    for (const PhysicalDocument& child : hierarchy_.documents) {
      if (auto r = link_child(child); !r) return r;
    }
    return {};
  }

 private:
  DesignResult<void> index() {
    return with_allocation_site(kScalarPhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("inter_sheet_link_index", 1);
      // Duplicate documents, ambiguous symbol rows and nets of more or fewer than one document are
      // all refused in this step, before a link row or a join has been written to the context.
      if (!parents_.add_documents(hierarchy_.documents)) {
        return std::unexpected(linking_invariant("physical document identity is duplicated"));
      }
      if (!parents_.add_sheet_symbols(hierarchy_.sheet_symbols)) {
        return std::unexpected(linking_invariant("child physical document has ambiguous parent sheet-symbol rows"));
      }
      // The nets of a document stand together: its id is looked up once for each run.
      LastCopyMemo<DocumentIndexes*> document_indexes;
      // The pointers kept by the memo stay good while more documents are added, because std::map
      // does not move its elements. link_child depends on the same property when it holds a
      // reference to the parent's indexes while those of the child are looked up.
      const auto indexes_of = [&](std::string_view document) { return &by_document_[document]; };
      for (const CompiledNet& net : nets_) {
        if (net.physical_documents.size() != 1) {
          return std::unexpected(linking_invariant("inter-sheet input is not an exact physical-local net"));
        }
        document_indexes.of_bytes(net.physical_documents.front(), indexes_of)->nets.push_back(&net);
      }
      return {};
    });
  }

  DocumentIndexes& of(std::string_view document) { return by_document_[document]; }

  DesignResult<void> link_child(const PhysicalDocument& child) {
    const auto found = parents_.parent_of(child);
    if (!found) return std::unexpected(linking_invariant(parent_fault_reason(found.error())));
    // A document without a parent is a root: it has no entries to meet, and this is not an error.
    if (!*found) return {};
    const PhysicalDocument& parent = *(*found)->document;
    const PhysicalSheetSymbol& row = *(*found)->symbol;
    DocumentIndexes& parent_side = of(parent.id);
    if (parent_side.nets.empty() || link_set_.empty()) return {};
    if (!platform::try_allocating([&] {
      if (!parent_side.entries) {
        parent_side.entries = std::make_unique<ParentEntries>(index_parent_entries(parent_side.nets, link_set_));
      }
    })) {
      return std::unexpected(index_allocation("inter_sheet_entry_candidates"));
    }
    std::vector<std::uint32_t> positions = entries_of_row(*parent_side.entries, row);
    struct Ordered {
      SheetEntryOrderKey key;
      std::uint32_t position;
    };
    std::vector<Ordered> ordered;
    if (auto room = reserve_items(ordered, positions.size(), kScalarPhase, "inter_sheet_entry_candidates", 1); !room) {
      return room;
    }
    for (const std::uint32_t position : positions) {
      const CompiledEndpoint& endpoint = *parent_side.entries->candidates[position].endpoint;
      // The key is made from the occurrence identity as well as the position. On one symbol,
      // "sheet_symbol:1:entry:1" comes before "sheet_symbol:1:entry:2" even if its net stands
      // later in the list, and the link rows follow that order.
      ordered.push_back({sheet_entry_order_key(position, endpoint.endpoint_occurrence_id), position});
    }
    std::sort(ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) { return a.key < b.key; });
    for (const Ordered& item : ordered) {
      if (auto r = take_up(parent, child, row, parent_side.entries->candidates[item.position]); !r) return r;
    }
    return {};
  }

  DesignResult<void> take_up(const PhysicalDocument& parent, const PhysicalDocument& child,
                             const PhysicalSheetSymbol& row, const EntryCandidate& candidate) {
    // The name test comes before the check for an empty name, so an unnamed entry passes through
    // it but is not counted as a candidate.
    if (auto r = scalar_name_test(context_); !r) return r;
    const std::string_view entry_name = candidate.endpoint->endpoint_name;
    if (entry_name.empty()) return {};
    if (auto r = advance_scalar_count(context_.counters.inter_sheet_candidates, 1,
                                      context_.limits.total_cross_references, "inter_sheet_candidates");
        !r) {
      return r;
    }
    // REPEAT is taken apart only when the child has a channel. On channel 3, "REPEAT(D)" gives the
    // link name D3 and D as both child name and alias. For a child without a channel, the whole
    // text "REPEAT(D)" stays the name on both sides.
    const std::optional<std::uint64_t> channel = repeat_channel_of(child);
    std::optional<std::string_view> inner;
    if (channel) inner = parse_repeat_name(entry_name);
    // Owns the generated name that link_name views, so it is declared outside the branch and has
    // to live until the rows are built.
    std::string link_name_text;
    std::string_view link_name = entry_name;
    std::string_view child_name = entry_name;
    std::optional<std::string_view> alias;
    const CompiledNet* parent_net = candidate.net;
    if (inner) {
      std::string digits;
      append_decimal(digits, *channel);
      auto joined = scalar_generated_text(context_, {*inner, digits});
      if (!joined) return platform::forward_error(joined);
      link_name_text = std::move(*joined);
      link_name = link_name_text;
      child_name = *inner;
      alias = *inner;
      // A channel of 2^63 or more skips the search. As with a search that finds no single answer,
      // the link then stays on the net that holds the entry.
      if (*channel < (std::uint64_t{1} << 63)) {
        auto found = find_repeat_parent(parent, link_name, *inner, *channel);
        if (!found) return platform::forward_error(found);
        if (*found) parent_net = *found;
      }
    }
    // The member index of the entry has to equal that of the port. An entry without one meets just
    // the ports without one, so a port for bus member 0 does not answer to a plain entry of the
    // same name.
    auto matches = match_child_nets(child, child_name, candidate.endpoint->bus_member_index());
    if (!matches) return platform::forward_error(matches);
    if (matches->empty()) {
      return advance_scalar_count(context_.counters.unmatched_inter_sheet_candidates, 1,
                                  context_.limits.total_cross_references, "unmatched_inter_sheet_candidates");
    }
    // The rank k goes into the request so that several links of one entry can be told apart: for
    // two matches of D3, the second row's identity ends in ":match:1" and the first has no such
    // ending.
    for (std::uint64_t k = 0; k < matches->size(); ++k) {
      const MatchingChildNet& match = (*matches)[k];
      const ScalarLinkRequest request{&row,       &parent,    &child, parent_net,        match.net, link_name,
                                      entry_name, child_name, alias,  &match.object_ids, k};
      auto link = build_inter_sheet_link_row(request, identities_, context_);
      if (!link) return platform::forward_error(link);
      if (auto joined = union_physical_nets(context_.closure, parent_net->net_id, match.net->net_id); !joined) {
        return platform::forward_error(joined);
      }
      // Counting comes before storing, so a row that would exceed a limit is not kept.
      if (auto r = count_link(*link); !r) return r;
      if (auto room = reserve_more(context_.link_rows, 1, kScalarPhase, "inter_sheet_links"); !room) {
        return std::unexpected(allocation_failed(kScalarPhase, "inter_sheet_links", context_.link_rows.size() + 1));
      }
      context_.link_rows.push_back(std::move(*link));
    }
    return {};
  }

  DesignResult<void> count_link(const CompiledNet& link) {
    ScalarCounters& counters = context_.counters;
    const project::DesignLimits& limits = context_.limits;
    const std::uint64_t items =
        link.active_items.size() + link.removed_items.size() + link.removed_harness_entries().size() + link.lines.size();
    // The explicit types give all tuples one common type, which a braced list in a range-based for
    // needs. A link row counts as a compiled net of its own, with its terminals, endpoints and
    // items. The first limit that is exceeded ends the loop, with the earlier counters already
    // advanced.
    for (auto [counter, amount, limit, resource] :
         {std::tuple{&counters.matched_inter_sheet_links, std::uint64_t{1}, limits.total_cross_references,
                     std::string_view("matched_inter_sheet_links")},
          std::tuple{&counters.compiled_nets, std::uint64_t{1}, limits.compiled_nets,
                     std::string_view("compiled_nets")},
          std::tuple{&counters.terminals, std::uint64_t{link.terminals.size()}, limits.terminals,
                     std::string_view("terminals")},
          std::tuple{&counters.endpoints, std::uint64_t{link.endpoints.size()}, limits.endpoints,
                     std::string_view("endpoints")},
          std::tuple{&counters.net_items, items, limits.net_items, std::string_view("net_items")},
          std::tuple{&counters.graphical_artifact_links, std::uint64_t{link.graphical_artifacts().size()},
                     limits.graphical_artifact_links, std::string_view("graphical_artifact_links")}}) {
      if (auto r = advance_scalar_count(*counter, amount, limit, resource); !r) return r;
    }
    return {};
  }

  // The one linkable parent net named by the link name that carries a bus member range of
  // the inner name covering the channel; none when no net or more than one qualifies.
  DesignResult<const CompiledNet*> find_repeat_parent(const PhysicalDocument& parent, std::string_view link_name,
                                                      std::string_view inner, std::uint64_t channel) {
    DocumentIndexes& side = of(parent.id);
    if (!side.names) {
      auto indexed = with_allocation_site(kScalarPhase, [&](AllocationSite& site) -> DesignResult<void> {
        site.mark("inter_sheet_repeat_parents", 1);
        auto built = index_parent_names(side.nets, link_set_, context_.limits);
        if (!built) return platform::forward_error(built);
        side.names = std::make_unique<ParentNames>(std::move(*built));
        return {};
      });
      if (!indexed) return platform::forward_error(indexed);
    }
    const auto found = side.names->named.find(link_name);
    if (found == side.names->named.end()) {
      // A name that is not found still takes one name test, as much as a list with a single net.
      if (auto r = scalar_name_test(context_); !r) return platform::forward_error(r);
      return nullptr;
    }
    const CompiledNet* chosen = nullptr;
    std::uint32_t matching = 0;
    for (const std::uint32_t position : found->second) {
      if (auto r = scalar_name_test(context_); !r) return platform::forward_error(r);
      const auto& ranges = side.names->ranges[position];
      // For channel 3 and the inner name D, a net labelled d3 with the bus member D[4..1]
      // qualifies, since 1 <= 3 <= 4. D[2..0] would not reach the channel, and E[4..1] has another
      // prefix.
      const bool covered = std::any_of(ranges.begin(), ranges.end(), [&](const ParentNames::Range& range) {
        return naming::compare_ignore_case(range.prefix, inner) == 0 && range.low <= channel && channel <= range.high;
      });
      if (!covered) continue;
      ++matching;
      chosen = side.nets[position];
    }
    return matching == 1 ? chosen : nullptr;
  }

  DesignResult<std::vector<MatchingChildNet>> match_child_nets(const PhysicalDocument& child,
                                                               std::string_view child_name,
                                                               std::optional<std::uint64_t> member) {
    std::vector<MatchingChildNet> matches;
    DocumentIndexes& side = of(child.id);
    if (side.nets.empty() || link_set_.empty()) return matches;
    if (!platform::try_allocating([&] {
      if (!side.ports) side.ports = std::make_unique<ChildPorts>(index_child_ports(side.nets, link_set_));
    })) {
      return std::unexpected(index_allocation("inter_sheet_child_ports"));
    }
    const auto found = side.ports->find({child_name, member});
    if (found == side.ports->end()) {
      if (auto r = scalar_name_test(context_); !r) return platform::forward_error(r);
      return matches;
    }
    for (const ChildPort& port : found->second) {
      if (auto r = scalar_name_test(context_); !r) return platform::forward_error(r);
      const CompiledNet* net = side.nets[port.net];
      if (matches.empty() || matches.back().net != net) {
        if (auto room = reserve_more(matches, 1, kScalarPhase, "matching_child_nets"); !room) {
          return std::unexpected(allocation_failed(kScalarPhase, "matching_child_nets", 1));
        }
        matches.push_back({net, {}, port_order(*port.endpoint)});
      }
      MatchingChildNet& match = matches.back();
      if (auto room = reserve_more(match.object_ids, 2, kScalarPhase, "hierarchy_child_object_ids"); !room) {
        return std::unexpected(allocation_failed(kScalarPhase, "hierarchy_child_object_ids", 1));
      }
      add_object_id(match.object_ids, port.endpoint->endpoint_object_id);
      add_object_id(match.object_ids, port.endpoint->endpoint_element_id);
      match.least = std::min(match.least, port_order(*port.endpoint));
    }
    // Ranking by least port and then by net identity keeps the numbering of matches from depending
    // on the input order of the nets. If K1 has the port d with order 5 and K2 the port D with
    // order 2, K2 gets rank 0 and K1 rank 1.
    std::stable_sort(matches.begin(), matches.end(), [](const MatchingChildNet& a, const MatchingChildNet& b) {
      if (a.least != b.least) return a.least < b.least;
      return a.net->net_id < b.net->net_id;
    });
    return matches;
  }

  const physical_hierarchy::PhysicalRows& hierarchy_;
  const std::vector<CompiledNet>& nets_;
  const ScalarLinkSet& link_set_;
  InterSheetScalarContext& context_;
  LinkIdentities identities_;
  // A sheet-symbol row is found under its own identity and under its logical symbol's.
  physical_hierarchy::ParentOccurrenceIndex parents_;
  std::map<std::string_view, DocumentIndexes> by_document_;
};

}  // namespace

DesignResult<void> link_parent_sheet_symbols(const physical_hierarchy::PhysicalRows& hierarchy,
                                             const std::vector<CompiledNet>& nets, const ScalarLinkSet& link_set,
                                             EffectiveNetScope scope, InterSheetScalarContext& context) {
  {
    // The inner block releases the linker and its indexes before the joins by name start.
    ParentLinker linker(hierarchy, nets, link_set, context);
    if (auto r = linker.run(); !r) return r;
  }
  // The hidden-pin join needs the anchors that the power join returns, so the two cannot trade
  // places. The multisheet join takes no scope and works from the sheet-symbol rows instead.
  auto anchors = merge_power_relative_names(nets, link_set, scope, context);
  if (!anchors) return platform::forward_error(anchors);
  if (auto r = merge_hidden_pin_names(nets, link_set, scope, *anchors, context); !r) return r;
  return merge_multisheet_groups(hierarchy.sheet_symbols, nets, link_set, context);
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
