/*
 * Turns compiled nets into JSON rows, one per net and in the order given.
 * build_legacy_design_net_rows hands each net to legacy_row, which puts the terminals, endpoints
 * and text lists into a fixed order. The first failure at any depth is passed up and ends the
 * build, so a caller gets rows for all the nets or an error. Arrays are reserved to their full
 * size before they are filled, and a failed reservation is returned as an error naming what was
 * being built. designator_parts stands apart from the rows and splits one designator text into its
 * base and channel.
 */
#include "design/design_parts/legacy_net_rows.hpp"

#include <algorithm>
#include <numeric>

#include "platform/fallible_alloc.hpp"
#include "design/budget.hpp"
#include "design/design_parts/design_b0_format.hpp"
#include "design/json_input/legacy_endpoint_order.hpp"
#include "design/netlist/netlist_fragments.hpp"
#include "design/stage_rules/order_rules.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::design_parts {

namespace {

using core::JsonValue;
using compiled_design::NetlistModelNet;
using compiled_design::NetlistPinType;

// The list is taken by value, so sorting it leaves the net's own list as it was. std::unique drops
// only neighbouring repeats, so the sort must come first: {"B", "A", "B"} becomes {"A", "B", "B"}
// and then ["A", "B"].
DesignResult<JsonValue> text_list(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  JsonValue::Array values;
  if (auto reserved = reserve_items(values, texts.size(), kDesignB0Phase, "legacy_net_texts"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::string& text : texts) values.push_back(JsonValue::string(std::move(text)));
  return JsonValue::array(std::move(values));
}

// A negative channel_index and an absent repeat_value are written as null, so every level has the
// same six members; index 0 is a real value and stays 0.
JsonValue hierarchy_level(const compiled_design::NetlistHierarchyLevel& level) {
  return JsonValue::object({
      {"sheet_symbol_uid", JsonValue::string(level.sheet_symbol_uid)},
      {"child_filename", JsonValue::string(level.child_filename)},
      {"designator", JsonValue::string(level.designator)},
      {"channel_name", JsonValue::string(level.channel_name)},
      {"channel_index", level.channel_index < 0 ? JsonValue() : JsonValue::integer(level.channel_index)},
      {"repeat_value", level.repeat_value ? JsonValue::integer(*level.repeat_value) : JsonValue()},
  });
}

DesignResult<JsonValue> legacy_row(const NetlistModelNet& net) {
  // The net is const, so pointers to its terminals are sorted instead; iota fills them with
  // consecutive addresses, starting at the first terminal.
  std::vector<const compiled_design::NetlistTerminal*> terminals(net.terminals.size());
  std::iota(terminals.begin(), terminals.end(), net.terminals.data());
  // The stable sort keeps terminals that compare equal in their input order, so the row does not
  // depend on the sort's implementation. Repeated terminals are kept, unlike repeated endpoints.
  std::stable_sort(terminals.begin(), terminals.end(),
                   [](const auto* a, const auto* b) { return stage_rules::design_b0_terminal_less(*a, *b); });
  JsonValue::Array terminal_rows;
  if (auto reserved = reserve_items(terminal_rows, terminals.size(), kDesignB0Phase, "legacy_net_terminals");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto* t : terminals) {
    terminal_rows.push_back(JsonValue::object({{"designator", JsonValue::string(t->designator)},
                                               {"pin", JsonValue::string(t->pin)},
                                               {"pin_name", JsonValue::string(t->pin_name)},
                                               {"pin_type", JsonValue::string(std::string(design_pin_type_name(t->pin_type)))}}));
  }

  JsonValue::Array endpoints;
  if (auto reserved = reserve_items(endpoints, net.endpoints.size(), kDesignB0Phase, "legacy_net_endpoints");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& endpoint : net.endpoints) {
    auto value = netlist::write_netlist_endpoints(endpoint);
    if (!value) return platform::forward_error(value);
    endpoints.push_back(std::move(*value));
  }
  if (endpoints.size() >= 2) {
    struct Keyed {
      // The key is made once for each endpoint, not again at every comparison of the sort.
      json_input::LegacyEndpointSortKey key;
      std::size_t position;
    };
    std::vector<Keyed> keyed;
    if (auto reserved = reserve_items(keyed, endpoints.size(), kDesignB0Phase, "legacy_endpoint_order"); !reserved) {
      return platform::forward_error(reserved);
    }
    for (std::size_t i = 0; i < endpoints.size(); ++i) keyed.push_back({json_input::LegacyEndpointSortKey::of(endpoints[i]), i});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      return json_input::LegacyEndpointSortKey::is_less(a.key, a.position, b.key, b.position);
    });
    JsonValue::Array kept;
    if (auto reserved = reserve_items(kept, endpoints.size(), kDesignB0Phase, "legacy_net_endpoints"); !reserved) {
      return platform::forward_error(reserved);
    }
    for (const Keyed& k : keyed) {
      // Sorting has put endpoints with equal keys side by side, so comparing with the last one
      // kept finds every repeat: keys K2, K1, K2 leave one K1 and one K2. Each position occurs
      // once in keyed, so no endpoint is read after it has been moved out.
      if (!kept.empty() && same_legacy_endpoint(kept.back(), endpoints[k.position])) continue;
      kept.push_back(std::move(endpoints[k.position]));
    }
    endpoints = std::move(kept);
  }

  auto graphical = netlist::write_netlist_graphical_links(net.graphical);
  if (!graphical) return platform::forward_error(graphical);
  JsonValue::Object row;
  // Nine is the most members a row can have: eight that are always written, and hierarchy_paths.
  if (auto reserved = reserve_items(row, 9, kDesignB0Phase, "legacy_net_rows"); !reserved) {
    return platform::forward_error(reserved);
  }
  row.emplace_back("uid", JsonValue::string(net.uid));
  row.emplace_back("name", JsonValue::string(net.name));
  row.emplace_back("auto_named", JsonValue::boolean(net.auto_named));
  auto source_sheets = text_list(net.source_sheets);
  if (!source_sheets) return platform::forward_error(source_sheets);
  row.emplace_back("source_sheets", std::move(*source_sheets));
  row.emplace_back("terminals", JsonValue::array(std::move(terminal_rows)));
  row.emplace_back("graphical", std::move(*graphical));
  auto aliases = text_list(net.aliases);
  if (!aliases) return platform::forward_error(aliases);
  row.emplace_back("aliases", std::move(*aliases));
  row.emplace_back("endpoints", JsonValue::array(std::move(endpoints)));
  // A net without hierarchy paths gets no such member at all, rather than an empty array. Paths
  // and their levels keep the order the net holds them in.
  if (!net.hierarchy_paths.empty()) {
    JsonValue::Array paths;
    if (auto reserved = reserve_items(paths, net.hierarchy_paths.size(), kDesignB0Phase, "legacy_net_hierarchy_paths");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const auto& path : net.hierarchy_paths) {
      JsonValue::Array levels;
      if (auto reserved = reserve_items(levels, path.size(), kDesignB0Phase, "legacy_net_hierarchy_levels");
          !reserved) {
        return platform::forward_error(reserved);
      }
      for (const auto& level : path) levels.push_back(hierarchy_level(level));
      paths.push_back(JsonValue::array(std::move(levels)));
    }
    row.emplace_back("hierarchy_paths", JsonValue::array(std::move(paths)));
  }
  return JsonValue::object(std::move(row));
}

}  // namespace

// The enumerator's numeric value selects the name, so renumbering NetlistPinType would change the
// pin_type texts in the rows.
std::string_view design_pin_type_name(NetlistPinType type) {
  return stage_rules::electrical_type_name(static_cast<std::int64_t>(type));
}

DesignResult<std::vector<JsonValue>> build_legacy_design_net_rows(std::span<const NetlistModelNet> nets) {
  std::vector<JsonValue> rows;
  if (nets.empty()) return rows;
  if (!platform::try_reserve(rows, std::max<std::size_t>(4, nets.size()))) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "legacy_design_net_rows", nets.size()));
  }
  for (const NetlistModelNet& net : nets) {
    auto row = legacy_row(net);
    if (!row) return platform::forward_error(row);
    rows.push_back(std::move(*row));
  }
  return rows;
}

// Two endpoints are the same when neither key sorts before the other. Both positions are passed as
// 0 so that place in the list cannot tell them apart.
bool same_legacy_endpoint(const JsonValue& a, const JsonValue& b) {
  const auto ka = json_input::LegacyEndpointSortKey::of(a), kb = json_input::LegacyEndpointSortKey::of(b);
  return !json_input::LegacyEndpointSortKey::is_less(ka, 0, kb, 0) && !json_input::LegacyEndpointSortKey::is_less(kb, 0, ka, 0);
}

// "U12A" gives base "U12", channel "A" and index 1; "R5_C" gives "R5", "C" and 3. Any other shape,
// such as "U12AB", "U12a" or "12A", stays whole as the base, with channel and index null.
SortedJsonObject designator_parts(std::string_view designator, std::string_view sheet) {
  // Plain ASCII ranges keep the split independent of the locale; any other byte ends the run.
  const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t letters = 0;
  while (letters < designator.size() && is_letter(designator[letters])) ++letters;
  std::size_t digits = letters;
  while (digits < designator.size() && is_digit(designator[digits])) ++digits;
  std::optional<char> channel;
  // A suffix counts as a channel only after at least one letter followed by at least one digit.
  if (letters > 0 && digits > letters) {
    const std::string_view rest = designator.substr(digits);
    if (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z') channel = rest[0];
    if (rest.size() == 2 && rest[0] == '_' && rest[1] >= 'A' && rest[1] <= 'Z') channel = rest[1];
  }
  const std::string_view base = channel ? designator.substr(0, digits) : designator;
  // 'A' is 65 in ASCII, so subtracting 64 numbers the channels from 1 for A to 26 for Z.
  return SortedJsonObject::from_entries({
      {"base_designator", JsonValue::string(std::string(base))},
      {"channel", channel ? JsonValue::string(std::string(1, *channel)) : JsonValue()},
      {"channel_index", channel ? JsonValue::integer(*channel - 64) : JsonValue()},
      {"sheet", JsonValue::string(std::string(sheet))},
  });
}

}  // namespace norvex::design::design_parts
