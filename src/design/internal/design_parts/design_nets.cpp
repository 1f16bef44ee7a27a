/*
 * Merges two views of a design's connections, the netlist's rows and the flat nets, into one
 * numbered list. A netlist row and a flat net are matched when the row's uid equals the flat net's
 * id. Matched rows are enriched with the flat net's name sources and put at the flat net's place,
 * unmatched flat nets are built from scratch, and unmatched netlist rows follow at the end. New
 * uids are given last, because the old ones carry the match.
 */
#include "design/internal/design_parts/design_nets.hpp"

#include <expected>
#include <optional>
#include <unordered_map>

#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/products.hpp"
#include "design/model.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/design_parts/flat_design_nets.hpp"
#include "design/internal/design_parts/legacy_net_rows.hpp"
#include "design/internal/design_parts/net_name_sources.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

namespace {

using compiled_design::CompiledNetRow;

template <class Value>
using IdMap = std::unordered_map<std::string_view, Value, core::StringHash, std::equal_to<>>;

// A netlist net that is a flat net takes the flat net's name sources, and their names join its
// aliases.
DesignResult<void> enrich_legacy_net(DesignNet& net, const CompiledNetRow& flat) {
  // The sources are used twice: their names are merged into the aliases first, and the list may
  // then be moved into the row, so the merge has to come first.
  auto sources = collect_net_name_sources(flat);
  if (!sources) return platform::forward_error(sources);
  auto merged = merge_net_aliases(net.name, net.aliases, *sources);
  if (!merged) return platform::forward_error(merged);
  net.aliases = std::move(*merged);
  // A single source is not recorded; the row then keeps the name sources it already had.
  if (sources->size() >= 2) net.name_sources = std::move(*sources);
  return {};
}

}  // namespace

DesignResult<std::vector<DesignNet>> build_design_nets(const compiled_design::CompiledDesign& design,
                                                       const project::DesignLimits& limits) {
  auto netlist = compiled_design::netlist_parts::build_compiled_design_netlist(design, limits);
  if (!netlist) return platform::forward_error(netlist);
  return build_design_nets(design, *netlist);
}

DesignResult<std::vector<DesignNet>> build_design_nets(const compiled_design::CompiledDesign& design,
                                                       const compiled_design::CompiledDesignNetlist& netlist) {
  auto built = build_legacy_design_nets(netlist.nets);
  if (!built) return platform::forward_error(built);
  std::vector<DesignNet> legacy = std::move(*built);

  std::vector<const CompiledNetRow*> flat;
  // Counted beforehand so that the pointer list is reserved once at its final size.
  const auto flat_count = static_cast<std::uint64_t>(std::count_if(
      design.nets.begin(), design.nets.end(), [](const CompiledNetRow& n) { return n.scope == kFlatNetScope; }));
  if (auto room = reserve_items(flat, flat_count, kDesignB0Phase, "flat_nets"); !room) {
    return platform::forward_error(room);
  }
  for (const CompiledNetRow& net : design.nets) {
    if (net.scope == kFlatNetScope) flat.push_back(&net);
  }
  IdMap<const CompiledNetRow*> flat_index;
  if (!platform::try_allocating([&] {
    flat_index.reserve(flat.size());
  })) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "flat_net_index", flat.size()));
  }
  // When two flat nets share an id, the later one supplies the name sources for the netlist row.
  for (const CompiledNetRow* net : flat) flat_index.insert_or_assign(net->id, net);

  // The first netlist net of each flat net's id, by position; later ones with that id are dropped.
  IdMap<std::size_t> legacy_index;
  if (!legacy.empty()) {
    if (!platform::try_allocating([&] {
      legacy_index.reserve(legacy.size());
    })) {
      return std::unexpected(allocation_failed(kDesignB0Phase, "legacy_net_index", legacy.size()));
    }
  }
  std::vector<bool> keyed(legacy.size(), false);
  for (std::size_t i = 0; i < legacy.size(); ++i) {
    const auto found = flat_index.find(legacy[i].uid);
    // A row whose uid names no flat net stays unmarked and is added after the flat nets.
    if (found == flat_index.end()) continue;
    if (auto enriched = enrich_legacy_net(legacy[i], *found->second); !enriched) {
      return platform::forward_error(enriched);
    }
    // Set for repeats too, so a second row with the same id does not turn up again at the end. The
    // index key is the flat net's id and not the row's uid, because the row is moved out while the
    // index is still in use.
    keyed[i] = true;
    legacy_index.try_emplace(found->first, i);
  }

  std::vector<DesignNet> nets;
  // An upper bound, as a matched pair gives one row. With 3 netlist rows, 4 flat nets and 2
  // matches, room is made for 7 and 5 are used: 2 matched, 2 built and 1 left over.
  const std::uint64_t row_count = legacy.size() + flat.size();
  if (auto room = reserve_items(nets, row_count, kDesignB0Phase, "nets"); !room) return platform::forward_error(room);
  for (std::size_t k = 0; k < flat.size(); ++k) {
    if (const auto found = legacy_index.find(flat[k]->id); found != legacy_index.end()) {
      nets.push_back(std::move(legacy[found->second]));
      // Erased because the row has just been moved from. Another flat net with the same id then
      // finds nothing and is built on its own.
      legacy_index.erase(found);
      continue;
    }
    auto built = build_flat_design_net(*flat[k], k);
    if (!built) return platform::forward_error(built);
    nets.push_back(std::move(*built));
  }
  for (std::size_t i = 0; i < legacy.size(); ++i) {
    if (!keyed[i]) nets.push_back(std::move(legacy[i]));
  }
  // Each net is numbered by its place.
  for (std::size_t i = 0; i < nets.size(); ++i) nets[i].uid = design_net_uid(i + 1);
  return nets;
}

}  // namespace norvex::design::internal::design_parts
