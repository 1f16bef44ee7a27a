/*
 * Builds one bundle row for each harness connector that can be traced to a named provider, in the
 * order of the connectors. Lists of usable harnesses, providers and ports, and a map from exact
 * points to providers, are prepared once and shared by every connector. Each connector then marks
 * the harnesses it reaches, looks for a provider on them, and copies the texts of its row under
 * the budget. The working lists hold pointers and indexes into the source, which must stay
 * unchanged during the call. The first refused charge, reservation or copy ends the whole build
 * with its error, so no partial list is returned.
 */
#include "design/internal/assembly_parts/public_rows/harness_bundles.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/checked_arithmetic.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/geometry/geometry.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/netlist/union_find.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {

namespace {

// Reservation, allocation and invariant errors raised here carry this phase, while the limit on
// geometric tests is reported under "local_aggregate".
constexpr std::string_view kBundlePhase = "compiler_assembly";
using local_aggregate::AggregateItem;
using local_aggregate::AggregateItemKind;
using local_aggregate::AggregateLine;
using netlist::ConnectivityPoint;

// One mask has to hold all vertices by itself: a line with one end in one mask and the other end
// in a second mask still counts. A line without vertices would pass for any mask, so the caller
// checks the vertex count first.
bool inside_one_mask(const AggregateLine& line, const std::vector<local_scalar::CompileMaskRect>& masks) {
  for (const local_scalar::CompileMaskRect& mask : masks) {
    bool all = true;
    for (const ConnectivityPoint& point : line.points) all = all && mask.strictly_contains(point);
    if (all) return true;
  }
  return false;
}

// The geometric tests of one connector, checked before each test is made.
class TestCounter {
 public:
  explicit TestCounter(std::uint64_t limit) : limit_(limit) {}
  // Called before a test, so a limit of 2 lets two tests run and refuses the third, reporting 3
  // against 2. A refused charge leaves the count as it was.
  DesignResult<void> charge() {
    if (count_ >= limit_) {
      std::uint64_t actual = 0;
      // The total to report is one past the count. That sum wraps only when the count, and so the
      // limit, is the largest 64-bit value, and the error is then an overflow instead.
      if (core::add_wraps(count_, std::uint64_t{1}, &actual)) {
        return std::unexpected(arithmetic_overflow("local_aggregate", "geometric_candidate_tests", kCheckedAdd));
      }
      return std::unexpected(limit_exceeded("local_aggregate", "geometric_candidate_tests", actual, limit_));
    }
    ++count_;
    return {};
  }

 private:
  std::uint64_t limit_;
  std::uint64_t count_ = 0;
};

// Appends the trimmed ids that are neither empty nor seen before in this list.
DesignResult<void> append_unique_ids(std::vector<std::string>& out,
                                     std::unordered_set<std::string, core::StringHash, std::equal_to<>>& seen,
                                     std::string_view id, AssemblyBudget& budget) {
  // Trimming comes before the duplicate check, so " h1 " and "h1" are one id and the list holds
  // "h1".
  const std::string_view trimmed = core::trim_unicode_white_space(id);
  if (trimmed.empty() || seen.contains(trimmed)) return {};
  // The copy is made after the check for repeats, so a repeated id takes nothing from the budget.
  auto copy = copy_string_with_budget(budget, trimmed, "harness_bundle_object_id");
  if (!copy) return platform::forward_error(copy);
  if (!platform::try_allocating([&] {
    seen.emplace(trimmed);
  })) {
    return std::unexpected(allocation_failed(kBundlePhase, "harness_bundle_seen_ids", 1));
  }
  if (auto grown = reserve_more(out, 1, kBundlePhase, "harness_bundle_object_ids"); !grown) return grown;
  out.push_back(std::move(*copy));
  return {};
}

}  // namespace

DesignResult<std::vector<compiled_design::HarnessBundleEndpoint>> build_harness_bundles(
    const local_aggregate::AggregateSource& source, AssemblyBudget& budget) {
  const project::DesignLimits& limits = budget.limits;
  std::vector<const AggregateItem*> providers;
  std::vector<const AggregateItem*> ports;
  if (auto r = reserve_items(providers, source.items.size(), kBundlePhase, "harness_bundle_providers"); !r) {
    return platform::forward_error(r);
  }
  // Items without a name are left out because a row takes its name from the provider it reaches. A
  // port needs nothing more, while a sheet entry also needs a harness type.
  for (const AggregateItem& item : source.items) {
    const bool port = item.kind == AggregateItemKind::Port;
    const bool entry = item.kind == AggregateItemKind::SheetEntry && !item.harness_type.empty();
    if ((port || entry) && !item.name.empty()) providers.push_back(&item);
  }
  if (auto r = reserve_items(ports, providers.size(), kBundlePhase, "harness_bundle_ports"); !r) {
    return platform::forward_error(r);
  }
  for (const AggregateItem* provider : providers) {
    if (provider->kind == AggregateItemKind::Port) ports.push_back(provider);
  }

  std::vector<const AggregateLine*> harnesses;
  if (auto r = reserve_items(harnesses, source.signal_harnesses.size(), kBundlePhase, "active_signal_harnesses"); !r) {
    return platform::forward_error(r);
  }
  // The vertex count is tested first, which keeps empty lines away from the mask check. From here
  // on a harness is known by its index in this filtered list, not by its place in the source.
  for (const AggregateLine& line : source.signal_harnesses) {
    if (line.points.size() >= 2 && !inside_one_mask(line, source.compile_masks)) harnesses.push_back(&line);
  }

  // The sum over all providers is an upper bound for the map: points shared by several providers
  // take one slot.
  std::uint64_t point_count = 0;
  for (const AggregateItem* provider : providers) {
    if (core::add_wraps(point_count, provider->points.size(), &point_count)) {
      return std::unexpected(invariant_failed(kBundlePhase, "harness provider point count overflow"));
    }
  }
  std::unordered_map<ConnectivityPoint, std::size_t, netlist::PointHash> provider_points;
  if (auto r = reserve_items(provider_points, point_count, kBundlePhase, "harness_provider_points"); !r) {
    return platform::forward_error(r);
  }
  // Assigning over an earlier entry makes the last provider win a shared point: with items 0 and 1
  // both at (20, 0), the map gives 1.
  for (std::size_t p = 0; p < providers.size(); ++p) {
    for (const ConnectivityPoint& point : providers[p]->points) provider_points.insert_or_assign(point, p);
  }
  const std::int64_t tolerance = local_scalar::sheet_tolerance(source.sheet_unit_class);

  std::vector<compiled_design::HarnessBundleEndpoint> bundles;
  if (auto r = reserve_items(bundles, source.connectors.size(), kBundlePhase, "harness_bundle_endpoints"); !r) {
    return platform::forward_error(r);
  }
  // These three lists are reused for every connector. A harness is marked before it is queued, so
  // it enters the queue at most once per connector and room for one entry per harness is enough.
  std::vector<std::uint8_t> marked;
  std::vector<std::size_t> pending;
  std::vector<std::size_t> connected;
  if (auto r = reserve_items(marked, harnesses.size(), kBundlePhase, "connected_harness_flags"); !r) {
    return platform::forward_error(r);
  }
  if (auto r = reserve_items(pending, harnesses.size(), kBundlePhase, "pending_harnesses"); !r) {
    return platform::forward_error(r);
  }
  if (auto r = reserve_items(connected, harnesses.size(), kBundlePhase, "connected_harnesses"); !r) {
    return platform::forward_error(r);
  }
  for (const local_aggregate::AggregateConnector& connector : source.connectors) {
    // The counter is made anew here, so tests spent on one connector do not reduce what the next
    // may use.
    TestCounter tests(limits.geometric_candidate_tests);
    marked.assign(harnesses.size(), 0);
    pending.clear();
    // The search starts from the harnesses that touch the connector's own point.
    for (std::size_t h = 0; h < harnesses.size(); ++h) {
      if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
      if (local_aggregate::point_touches_polyline(connector.point, harnesses[h]->points, tolerance)) {
        marked[h] = 1;
        pending.push_back(h);
      }
    }
    // Each harness taken from the queue is tested against those still unmarked, so indirect
    // contacts are followed too. Skipping marked ones before the charge saves tests, and since
    // marks are never removed within a connector, the loop ends even when harnesses form a ring.
    while (!pending.empty()) {
      const std::size_t current = pending.back();
      pending.pop_back();
      for (std::size_t h = 0; h < harnesses.size(); ++h) {
        if (marked[h] != 0) continue;
        if (auto charged = tests.charge(); !charged) return platform::forward_error(charged);
        if (local_aggregate::polylines_touch(harnesses[current]->points, harnesses[h]->points, tolerance)) {
          marked[h] = 1;
          pending.push_back(h);
        }
      }
    }
    // Collecting by index puts the harnesses back in source order, whatever order the search
    // reached them in. The choice of provider and the order of the harness ids below both depend
    // on this.
    connected.clear();
    for (std::size_t h = 0; h < harnesses.size(); ++h) {
      if (marked[h] != 0) connected.push_back(h);
    }

    // First pass: a provider point that equals a harness vertex exactly. The first connected
    // harness with such a vertex decides, and the break leaves only the inner loop, with the outer
    // condition ending the rest.
    std::optional<std::size_t> provider;
    for (std::size_t k = 0; !provider && k < connected.size(); ++k) {
      for (const ConnectivityPoint& vertex : harnesses[connected[k]]->points) {
        if (const auto hit = provider_points.find(vertex); hit != provider_points.end()) {
          provider = hit->second;
          break;
        }
      }
    }
    // Second pass, used when no vertex matched: it also accepts a point along a segment or within
    // tolerance. Here the earliest provider on the earliest harness wins, unlike the map, where
    // the last one does.
    for (std::size_t k = 0; !provider && k < connected.size(); ++k) {
      for (std::size_t p = 0; !provider && p < providers.size(); ++p) {
        for (const ConnectivityPoint& point : providers[p]->points) {
          if (local_aggregate::point_touches_polyline(point, harnesses[connected[k]]->points, tolerance)) {
            provider = p;
            break;
          }
        }
      }
    }
    if (!provider) continue;
    const AggregateItem& reached = *providers[*provider];

    // Ports are compared by name key rather than by spelling, so "Bus1" and "BUS1" fall together.
    // If the provider is a sheet entry, its own id is not listed and the row may have no object
    // ids.
    auto key = naming::make_name_key(reached.name, limits.generated_string_bytes, "harness_bundle_port_key");
    if (!key) return platform::forward_error(key);
    std::vector<std::string_view> candidate_ports;
    if (auto r = reserve_items(candidate_ports, ports.size(), kBundlePhase, "harness_bundle_candidate_port_ids"); !r) {
      return platform::forward_error(r);
    }
    for (const AggregateItem* port : ports) {
      auto port_key = naming::make_name_key(port->name, limits.generated_string_bytes, "harness_bundle_port_key");
      if (!port_key) return platform::forward_error(port_key);
      if (*port_key == *key) candidate_ports.push_back(port->object_id);
    }

    compiled_design::HarnessBundleEndpoint bundle;
    bundle.is_bundle_endpoint = true;
    // The set serves three lists in turn and is cleared between them: an id may not repeat within
    // a list but may stand in more than one.
    std::unordered_set<std::string, core::StringHash, std::equal_to<>> seen;
    for (const std::string_view id : candidate_ports) {
      if (auto added = append_unique_ids(bundle.object_ids, seen, id, budget); !added) {
        return platform::forward_error(added);
      }
    }
    seen.clear();
    for (const std::size_t h : connected) {
      // A harness without a uid still carries the connection; it just adds no id.
      if (!harnesses[h]->uid) continue;
      if (auto added = append_unique_ids(bundle.signal_harness_ids, seen, *harnesses[h]->uid, budget); !added) {
        return platform::forward_error(added);
      }
    }
    seen.clear();
    if (auto added = append_unique_ids(bundle.harness_connector_ids, seen, connector.uid, budget); !added) {
      return platform::forward_error(added);
    }
    if (auto r = reserve_items(bundle.member_names, connector.entries.size(), kBundlePhase,
                               "harness_bundle_member_names");
        !r) {
      return platform::forward_error(r);
    }
    // Member names are copied as they stand, in entry order: empty ones are skipped, but there is
    // no trimming and repeats are kept.
    for (const local_aggregate::AggregateConnectorEntry& entry : connector.entries) {
      if (entry.name.empty()) continue;
      auto name = copy_string_with_budget(budget, entry.name, "harness_bundle_member_name");
      if (!name) return platform::forward_error(name);
      bundle.member_names.push_back(std::move(*name));
    }
    // The row shows the provider's own spelling, not the key used for matching.
    auto name = copy_string_with_budget(budget, reached.name, "harness_bundle_name");
    if (!name) return platform::forward_error(name);
    bundle.name = std::move(*name);
    bundles.push_back(std::move(bundle));
  }
  return bundles;
}

}  // namespace norvex::design::internal::assembly_parts::public_rows
