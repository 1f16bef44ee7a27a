#include "design/internal/assembly_parts/public_rows/published_nets.hpp"

#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <set>
#include <unordered_map>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {

namespace {

constexpr std::string_view kNetsPhase = "compiler_assembly";

// The bus prefixes of each document that are both a ranged label's prefix and a REPEAT entry's
// inner name, by their name keys.
using StructuralBases = std::map<std::string_view, std::vector<std::pair<std::string, std::string_view>>>;

DesignResult<StructuralBases> structural_bases(std::span<const compiled_net::CompiledNet> nets,
                                               const project::DesignLimits& limits) {
  std::map<std::string_view, std::set<std::string>> repeats;
  std::map<std::string_view, std::map<std::string, std::string_view>> buses;
  for (const compiled_net::CompiledNet& net : nets) {
    for (const std::string& document : net.physical_documents) {
      for (const compiled_net::CompiledEndpoint& endpoint : net.endpoints) {
        if (endpoint.endpoint_role == "sheet_entry") {
          const auto inner = inter_sheet_scalar::parse_repeat_name(endpoint.endpoint_name);
          if (!inner) continue;
          auto key = naming::make_name_key(*inner, limits.generated_string_bytes, "physical_repeat_bus_base_key");
          if (!key) return platform::forward_error(key);
          repeats[document].insert(std::move(*key));
        } else if (endpoint.endpoint_role == "net_label") {
          auto range = local_aggregate::parse_bus_range(endpoint.endpoint_name, limits.bus_members_per_expression,
                                                        "local_aggregate");
          if (!range) return platform::forward_error(range);
          if (!*range || (*range)->prefix.empty()) continue;
          auto key = naming::make_name_key((*range)->prefix, limits.generated_string_bytes,
                                           "physical_repeat_bus_base_key");
          if (!key) return platform::forward_error(key);
          buses[document].insert_or_assign(std::move(*key), (*range)->prefix);
        }
      }
    }
  }
  StructuralBases bases;
  for (auto& [document, prefixes] : buses) {
    const auto repeat = repeats.find(document);
    if (repeat == repeats.end()) continue;
    std::vector<std::pair<std::string, std::string_view>> list;
    for (auto& [key, prefix] : prefixes) {
      if (repeat->second.contains(key)) list.emplace_back(key, prefix);
    }
    if (!list.empty()) bases.emplace(document, std::move(list));
  }
  return bases;
}

DesignResult<bool> shadows_repeated_bus(const compiled_net::CompiledNet& net, const StructuralBases& bases,
                                        const project::DesignLimits& limits) {
  std::set<std::string> labels;
  for (const compiled_net::CompiledEndpoint& endpoint : net.endpoints) {
    if (endpoint.endpoint_role != "net_label") continue;
    auto key = naming::make_name_key(endpoint.endpoint_name, limits.generated_string_bytes,
                                     "physical_repeat_bus_label_key");
    if (!key) return platform::forward_error(key);
    labels.insert(std::move(*key));
  }
  for (const std::string& document : net.physical_documents) {
    const auto found = bases.find(document);
    if (found == bases.end()) continue;
    for (const auto& [key, prefix] : found->second) {
      if (!labels.contains(key) || net.endpoints.empty()) continue;
      for (const compiled_net::CompiledEndpoint& endpoint : net.endpoints) {
        if (endpoint.endpoint_role != "sheet_entry") continue;
        const auto inner = inter_sheet_scalar::parse_repeat_name(endpoint.endpoint_name);
        if (inner && naming::compare_ignore_case(*inner, prefix) == 0) return true;
      }
    }
  }
  return false;
}

DesignResult<std::pair<std::uint64_t, std::uint64_t>> net_totals(std::span<const compiled_net::CompiledNet> nets) {
  std::uint64_t endpoints = 0;
  for (const compiled_net::CompiledNet& net : nets) {
    if (core::add_wraps(endpoints, net.endpoints.size(), &endpoints)) {
      return std::unexpected(arithmetic_overflow(kNetsPhase, "endpoints", kCheckedAdd));
    }
  }
  return std::pair<std::uint64_t, std::uint64_t>{nets.size(), endpoints};
}

}  // namespace

DesignResult<std::uint64_t> check_total_within_limit(std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                                     std::uint64_t d, std::uint64_t limit, std::string_view resource) {
  std::uint64_t total = 0;
  if (core::add_wraps(a, b, &total) || core::add_wraps(total, c, &total) ||
      core::add_wraps(total, d, &total)) {
    return std::unexpected(arithmetic_overflow(kNetsPhase, resource, kCheckedAdd));
  }
  if (total > limit) return std::unexpected(limit_exceeded(kNetsPhase, resource, total, limit));
  return total;
}

namespace {

// The parent interface rows match a net only through its sheet and harness entries, so a net
// given up to its row keeps those alone, in their order; the rest would stand beside the rows
// until the interfaces are built. A list that cannot be made tight keeps its room.
void keep_interface_entries(compiled_net::CompiledNet& net) {
  std::erase_if(net.endpoints, [](const compiled_net::CompiledEndpoint& endpoint) {
    return endpoint.endpoint_role != "sheet_entry" && endpoint.endpoint_role != "harness_entry";
  });
  (void)platform::try_allocating([&] { net.endpoints.shrink_to_fit(); });
}

template <class Net>
DesignResult<PublicNetRows> public_net_rows(const NetRowLists<Net>& input, AssemblyBudget& budget) {
  const project::DesignLimits& limits = budget.limits;
  auto bases = structural_bases(input.physical_local_nets, limits);
  if (!bases) return platform::forward_error(bases);
  std::vector<std::uint8_t> published;
  if (auto reserved = reserve_items(published, std::max<std::uint64_t>(input.physical_local_nets.size(), 8), kNetsPhase,
                                    "published_physical_net_mask", input.physical_local_nets.size());
      !reserved) {
    return platform::forward_error(reserved);
  }
  PublicNetRows out;
  std::uint64_t physical_endpoints = 0;
  for (const compiled_net::CompiledNet& net : input.physical_local_nets) {
    bool publish = true;
    if (net.terminals.empty()) {
      auto shadow = shadows_repeated_bus(net, *bases, limits);
      if (!shadow) return platform::forward_error(shadow);
      publish = !*shadow;
    }
    published.push_back(publish ? 1 : 0);
    if (!publish) continue;
    if (core::add_wraps(out.published_physical_net_count, std::uint64_t{1}, &out.published_physical_net_count)) {
      return std::unexpected(invariant_failed(kNetsPhase, "published physical net count overflow"));
    }
    if (core::add_wraps(physical_endpoints, net.endpoints.size(), &physical_endpoints)) {
      return std::unexpected(invariant_failed(kNetsPhase, "published physical endpoint count overflow"));
    }
  }
  auto logical = net_totals(input.logical_local_nets);
  if (!logical) return platform::forward_error(logical);
  auto first = net_totals(input.first_flat_list);
  if (!first) return platform::forward_error(first);
  auto second = net_totals(input.second_flat_list);
  if (!second) return platform::forward_error(second);
  auto total = check_total_within_limit(logical->first, out.published_physical_net_count, first->first, second->first,
                                        limits.compiled_nets, "compiled_nets");
  if (!total) return platform::forward_error(total);
  if (auto checked = check_total_within_limit(logical->second, physical_endpoints, first->second, second->second,
                                              limits.endpoints, "endpoints");
      !checked) {
    return platform::forward_error(checked);
  }
  if (auto reserved = reserve_items(out.rows, std::max<std::uint64_t>(*total, 4), kNetsPhase, "compiled_nets", *total);
      !reserved) {
    return platform::forward_error(reserved);
  }
  // The terminal, endpoint and item texts every row of the compile repeats are held once.
  compiled_design::SharedTextTable texts;
  // What each physical row was charged for its members, in the rows' order: a flat row that
  // holds a physical row's lists is charged that again without reading the texts, which were
  // read last long before. Refused room leaves it empty, and the flat rows read their texts.
  std::vector<MemberTextBytes> physical_bytes;
  (void)platform::try_reserve(physical_bytes, out.published_physical_net_count);
  const auto physical_charged = [&](const MemberTextBytes& bytes) {
    if (physical_bytes.size() < physical_bytes.capacity()) physical_bytes.push_back(bytes);
  };
  // What each row was charged, taken as it is built, while its texts are at hand; refused room
  // leaves no figures, and the limits read the texts.
  compiled_design::NetRowTextBytes& text_bytes = out.text_bytes;
  bool text_bytes_kept = platform::try_reserve(text_bytes.written, *total);
  text_bytes.counts.emplace();
  const auto row_charged = [&](const MemberTextBytes& bytes, const compiled_design::CompiledNetRow& row) {
    if (!text_bytes_kept) return;
    if (text_bytes.written.size() == text_bytes.written.capacity()) {
      text_bytes_kept = false;
      return;
    }
    text_bytes.written.push_back(bytes.row - bytes.internal);
    text_bytes.internal += bytes.internal;
    if (text_bytes.counts && !text_bytes.counts->add(compiled_design::NetRowCounts::of(row))) text_bytes.counts.reset();
  };
  // A net of a list the caller gives up is handed over as such, so its texts move into the row.
  // Each row is built in its place in the list, which has room for every row: no row moves while
  // another row is built from it.
  const auto publish_row = [&]<class Listed>(Listed& net, const compiled_design::CompiledNetRow* members_of,
                                             const MemberTextBytes* members_of_bytes,
                                             MemberTextBytes& charged) -> DesignResult<void> {
    if (out.rows.size() == out.rows.capacity()) {
      return std::unexpected(invariant_failed(kNetsPhase, "public net rows outgrow their room"));
    }
    compiled_design::CompiledNetRow& row = out.rows.emplace_back();
    DesignResult<void> built;
    if constexpr (std::is_const_v<Listed>) {
      built = build_public_net_row_into(row, net, input.components, input.component_index, budget, texts, members_of,
                                        members_of_bytes, &charged);
    } else {
      built = build_public_net_row_into(row, std::move(net), input.components, input.component_index, budget, texts,
                                        members_of, members_of_bytes, &charged);
    }
    if (built) row_charged(charged, row);
    return built;
  };
  for (std::size_t i = 0; i < input.logical_local_nets.size(); ++i) {
    prefetch_public_net_row_reads(input.logical_local_nets, i);
    Net& net = input.logical_local_nets[i];
    MemberTextBytes charged;
    if (auto done = publish_row(net, nullptr, nullptr, charged); !done) return platform::forward_error(done);
  }
  // A flat net made of one physical net lists that net's members again, nearly always as they
  // are: its row then holds the physical row's lists rather than copies of them. The physical
  // rows are found by id, each id entered as its row is built, while the id's bytes are at hand
  // (the rows are not read again until a flat net asks for one). Room refused for the index is
  // reported once the physical rows are built, as when the index was made after them.
  const std::size_t first_physical = out.rows.size();
  FirstIdIndex physical_rows;
  const bool physical_rows_room =
      platform::try_allocating([&] { physical_rows.reserve(out.published_physical_net_count); });
  const auto index_physical_row = [&] {
    if (physical_rows_room) physical_rows.insert(out.rows.back().id, out.rows.size() - 1);
  };
  for (std::size_t i = 0; i < input.physical_local_nets.size(); ++i) {
    prefetch_public_net_row_reads(input.physical_local_nets, i);
    if (published[i] == 0) continue;
    Net& net = input.physical_local_nets[i];
    MemberTextBytes charged;
    if constexpr (std::is_const_v<Net>) {
      if (auto done = publish_row(net, nullptr, nullptr, charged); !done) return platform::forward_error(done);
    } else {
      if (auto built = build_public_net_row_keeping_interface_reads_into(out.rows.emplace_back(), net, input.components,
                                                                         input.component_index, budget, texts, &charged);
          !built) {
        return platform::forward_error(built);
      }
      row_charged(charged, out.rows.back());
      keep_interface_entries(net);
    }
    index_physical_row();
    physical_charged(charged);
  }
  if (!physical_rows_room) {
    return std::unexpected(allocation_failed(kNetsPhase, "published_physical_net_index", out.published_physical_net_count));
  }
  for (const auto list : {input.first_flat_list, input.second_flat_list}) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      prefetch_public_net_row_reads(list, i);
      Net& net = list[i];
      std::optional<std::size_t> found;
      if (net.source_net_ids.size() == 1) found = physical_rows.find(net.source_net_ids.front());
      const MemberTextBytes* found_bytes = nullptr;
      if (found && physical_bytes.size() == out.published_physical_net_count) {
        found_bytes = &physical_bytes[*found - first_physical];
      }
      MemberTextBytes charged;
      if (auto done = publish_row(net, found ? &out.rows[*found] : nullptr, found_bytes, charged); !done) {
        return platform::forward_error(done);
      }
      if (!found) continue;
      // A row whose members differ from the source's in one list still holds the lists that do not.
      compiled_design::CompiledNetRow& row = out.rows.back();
      const compiled_design::CompiledNetRow& source = out.rows[*found];
      if (!row.terminals.shares_with(source.terminals) && row.terminals == source.terminals) {
        row.terminals = source.terminals;
      }
      if (!row.endpoints.shares_with(source.endpoints) && row.endpoints == source.endpoints) {
        row.endpoints = source.endpoints;
      }
      if (!row.items.shares_with(source.items) && row.items == source.items) row.items = source.items;
    }
  }
  if (text_bytes_kept) {
    text_bytes.text_limit = limits.generated_string_bytes;
  } else {
    text_bytes = {};
  }
  return out;
}

}  // namespace

DesignResult<PublicNetRows> build_public_net_rows(const PublicNetRowsInput& input, AssemblyBudget& budget) {
  return public_net_rows(input, budget);
}

DesignResult<PublicNetRows> take_public_net_rows(const SpentNetRowsInput& input, AssemblyBudget& budget) {
  return public_net_rows(input, budget);
}

}  // namespace norvex::design::internal::assembly_parts::public_rows
