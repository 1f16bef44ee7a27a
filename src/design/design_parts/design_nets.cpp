/*
 * Builds the net list of the design b0 document by merging legacy rows made from the netlist with
 * the design's flat-scope nets. A legacy row whose uid equals a flat net's id first gains that
 * net's aliases and name sources. The result then follows flat-net order, using the matching
 * legacy row or a newly built one, and the unmatched legacy rows come after. Uids are renumbered
 * by final position at the very end, because the matching depends on the old ones.
 */
#include "design/design_parts/design_nets.hpp"

#include <expected>
#include <optional>
#include <unordered_map>
#include <variant>

#include "platform/fallible_alloc.hpp"
#include "design/budget.hpp"
#include "design/compiled_design/compiled_design.hpp"
#include "design/design_model/netlist_model.hpp"
#include "design/design_parts/design_b0_format.hpp"
#include "design/design_parts/flat_design_nets.hpp"
#include "design/design_parts/legacy_net_rows.hpp"
#include "design/design_parts/net_name_sources.hpp"
#include "design/json_input/design_net_reader.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::design_parts {

namespace {

using core::JsonValue;
using compiled_design::CompiledNetRow;

// The keys are views, so the net ids and legacy uid texts they point at must stay alive and in
// place while a map is searched.
template <class Value>
using IdMap = std::unordered_map<std::string_view, Value, core::StringHash, std::equal_to<>>;

// The key of a legacy row: its "uid" when it is an object with a text uid.
std::string_view legacy_key(const JsonValue& row) {
  if (!row.is_object()) return {};
  const JsonValue* uid = row.find("uid");
  return uid != nullptr && uid->is_string() ? std::string_view(uid->as_string()) : std::string_view();
}

// Expects an object row, which the caller has checked. The row's own aliases are merged with the
// names collected from the flat net, and the merged list replaces the "aliases" member.
DesignResult<void> enrich_legacy_row(JsonValue& row, const CompiledNetRow& flat) {
  auto sources = collect_net_name_sources(flat);
  if (!sources) return platform::forward_error(sources);
  const JsonValue* name = row.find("name");
  const std::string net_name = name != nullptr && name->is_string() ? name->as_string() : std::string();
  std::vector<std::string> aliases;
  if (const JsonValue* list = row.find("aliases"); list != nullptr && list->is_array()) {
    if (auto room = reserve_items(aliases, list->as_array().size(), kDesignB0Phase, "net_aliases"); !room) {
      return platform::forward_error(room);
    }
    for (const JsonValue& alias : list->as_array()) {
      // An alias that is not a text is dropped without an error.
      if (alias.is_string()) aliases.push_back(alias.as_string());
    }
  }
  auto merged = merge_net_aliases(net_name, aliases, *sources);
  if (!merged) return platform::forward_error(merged);
  JsonValue::Array values;
  if (auto reserved = reserve_items(values, merged->size(), kDesignB0Phase, "net_aliases"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::string& alias : *merged) values.push_back(JsonValue::string(std::move(alias)));
  row.set_member("aliases", JsonValue::array(std::move(values)));
  // A single source writes no "name_sources" member; the list is given only when at least two
  // sources exist.
  if (sources->size() >= 2) {
    // Two failures are kept apart: an empty optional means memory ran out, while an error inside
    // the expected value means the sources could not be converted.
    std::optional<std::expected<JsonValue, json_output::SinkError>> json;
    if (!platform::try_allocating([&] { json.emplace(json_output::design_name_sources_to_json_value(*sources)); })) {
      return std::unexpected(allocation_failed(kDesignB0Phase, "net_name_sources", sources->size()));
    }
    if (!*json) return std::unexpected(design_b0_conversion_error(json->error().message));
    row.set_member("name_sources", std::move(**json));
  }
  return {};
}

}  // namespace

DesignResult<std::vector<DesignNet>> build_design_nets(const compiled_design::CompiledDesign& design,
                                                       const project::DesignLimits& limits) {
  auto netlist = compiled_design::netlist_parts::build_compiled_design_netlist(design, limits);
  if (!netlist) return platform::forward_error(netlist);
  return build_design_nets(design, *netlist);
}

// For a caller that already holds the netlist. It should come from the same design, since rows and
// flat nets are matched by id alone.
DesignResult<std::vector<DesignNet>> build_design_nets(const compiled_design::CompiledDesign& design,
                                                       const compiled_design::CompiledDesignNetlist& netlist) {
  auto built = build_legacy_design_net_rows(netlist.nets);
  if (!built) return platform::forward_error(built);
  std::vector<JsonValue> legacy = std::move(*built);

  std::vector<const CompiledNetRow*> flat;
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
  // If two flat nets share an id, the later one supplies the names for enrichment, though both
  // stay in the flat list and both get a row.
  for (const CompiledNetRow* net : flat) flat_index.insert_or_assign(net->id, net);

  for (JsonValue& row : legacy) {
    const JsonValue* uid = row.is_object() ? row.find("uid") : nullptr;
    if (uid == nullptr || !uid->is_string()) continue;
    const auto found = flat_index.find(uid->as_string());
    if (found == flat_index.end()) continue;
    if (auto enriched = enrich_legacy_row(row, *found->second); !enriched) return platform::forward_error(enriched);
  }

  // The first legacy row of each flat net's id, by position; later rows with that id are dropped.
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
    // The keys are taken only after the enrichment, since setting members may grow a row's member
    // list and move the uid text that a view points into.
    const std::string_view key = legacy_key(legacy[i]);
    if (!flat_index.contains(key)) continue;
    // Set for repeated rows too, which is what drops them. With flat ids A, B and legacy uids B,
    // X, B, the index holds B at 0 and keyed is true, false, true. The output is a built A, the
    // first B, then X; the last B is in neither the index nor the leftovers.
    keyed[i] = true;
    legacy_index.try_emplace(key, i);
  }

  // A row built here is already its typed form: read back from its JSON it would be the same.
  using Row = std::variant<JsonValue, DesignNet>;
  std::vector<Row> rows;
  // An upper bound, because a matched pair fills one row: the example above reserves 5 and uses 3.
  const std::uint64_t row_count = legacy.size() + flat.size();
  if (auto room = reserve_items(rows, row_count, kDesignB0Phase, "nets"); !room) return platform::forward_error(room);
  for (std::size_t k = 0; k < flat.size(); ++k) {
    if (const auto found = legacy_index.find(flat[k]->id); found != legacy_index.end()) {
      rows.emplace_back(std::move(legacy[found->second]));
      // A legacy row can be used once. Without the erase, a second flat net with the same id would
      // take the moved-from row; now it gets a built one.
      legacy_index.erase(found);
      continue;
    }
    auto built = build_flat_design_net(*flat[k], k);
    if (!built) return platform::forward_error(built);
    rows.emplace_back(std::move(*built));
  }
  for (std::size_t i = 0; i < legacy.size(); ++i) {
    if (!keyed[i]) rows.emplace_back(std::move(legacy[i]));
  }

  std::vector<DesignNet> nets;
  if (auto room = reserve_items(nets, rows.size(), kDesignB0Phase, "nets"); !room) return platform::forward_error(room);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Numbered from 1 over the merged list, replacing any uid the row had before.
    const std::string uid = design_net_uid(i + 1);
    if (auto* built = std::get_if<DesignNet>(&rows[i])) {
      built->uid = uid;
      nets.push_back(std::move(*built));
      continue;
    }
    JsonValue& row = std::get<JsonValue>(rows[i]);
    // The enrichment passes over a row that is not an object, but one that gets this far fails the
    // whole build.
    if (!row.is_object()) return std::unexpected(invariant_failed(kDesignB0Phase, "legacy net row is not an object"));
    // Set before the reading, so that the typed net carries the new uid.
    row.set_member("uid", JsonValue::string(uid));
    auto net = json_input::read_design_net(row);
    if (!net) return std::unexpected(design_b0_conversion_error(net.error().text()));
    nets.push_back(std::move(*net));
  }
  return nets;
}

}  // namespace norvex::design::design_parts
