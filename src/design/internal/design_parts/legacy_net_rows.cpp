/*
 * Builds design net rows from the nets of the netlist model, and separately splits designators
 * into base and channel. Each net has its terminals sorted through pointers, while its endpoints
 * and drawn links are first written as JSON by the netlist code and then converted to sorted maps
 * for the row. The input nets are only read. Errors from reservations, the netlist writers and the
 * map conversion are passed up, and the first one discards the rows built so far.
 */
#include "design/internal/design_parts/legacy_net_rows.hpp"

#include <algorithm>
#include <numeric>

#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/json_input/legacy_endpoint_order.hpp"
#include "design/internal/netlist/netlist_fragments.hpp"
#include "design/internal/stage_rules/order_rules.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

namespace {

using core::JsonValue;
using compiled_design::NetlistModelNet;
using compiled_design::NetlistPinType;

// Sorting must come first, because std::unique removes only neighbours: {"B", "A", "B"} becomes
// {"A", "B"}. Nothing is trimmed, so " A" and "A" stay two entries.
std::vector<std::string> text_list(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

// A negative channel index stands for no channel and becomes an empty optional; index 0 is kept as
// a real value.
DesignHierarchyLevel hierarchy_level(const compiled_design::NetlistHierarchyLevel& level) {
  return DesignHierarchyLevel{
      level.channel_index < 0 ? std::nullopt : std::optional<std::int64_t>(level.channel_index),
      level.channel_name, level.child_filename, level.designator, level.repeat_value, level.sheet_symbol_uid};
}

// The endpoints of a net as the netlist writes them, ordered by their sort key, equal ones once
// (the first kept).
DesignResult<std::vector<DesignEndpoint>> legacy_endpoints(const NetlistModelNet& net) {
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
  // Positions are sorted in place of the JSON values, so `keys` and `endpoints` stay aligned by
  // index.
  std::vector<std::size_t> order(endpoints.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<json_input::LegacyEndpointSortKey> keys;
  // With fewer than two endpoints there is nothing to order and `keys` stays empty. That is fine
  // below, because `same` is called only once an earlier endpoint has been kept.
  if (endpoints.size() >= 2) {
    if (auto reserved = reserve_items(keys, endpoints.size(), kDesignB0Phase, "legacy_endpoint_order"); !reserved) {
      return platform::forward_error(reserved);
    }
    for (const JsonValue& endpoint : endpoints) keys.push_back(json_input::LegacyEndpointSortKey::of(endpoint));
    // Passing the positions lets equal keys fall back to input order, which std::sort alone would
    // not preserve. The first of several equal endpoints therefore leads its run.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return json_input::LegacyEndpointSortKey::is_less(keys[a], a, keys[b], b);
    });
  }
  // Both positions are given as 0 so that they cannot tell the two apart; the endpoints are equal
  // when neither key is less.
  const auto same = [&](std::size_t a, std::size_t b) {
    return !json_input::LegacyEndpointSortKey::is_less(keys[a], 0, keys[b], 0) &&
           !json_input::LegacyEndpointSortKey::is_less(keys[b], 0, keys[a], 0);
  };
  std::vector<DesignEndpoint> kept;
  if (auto reserved = reserve_items(kept, endpoints.size(), kDesignB0Phase, "legacy_net_endpoints"); !reserved) {
    return platform::forward_error(reserved);
  }
  std::optional<std::size_t> last;
  for (const std::size_t position : order) {
    // Equal endpoints are neighbours in `order`, so comparing with the last kept one is enough.
    // For keys X, A, X the order is 1, 0, 2: positions 1 and 0 are kept, and 2 is skipped as equal
    // to 0.
    if (last && same(*last, position)) continue;
    last = position;
    auto row = json_object_to_sorted_map(std::move(endpoints[position]));
    if (!row) return platform::forward_error(row);
    kept.push_back(std::move(*row));
  }
  return kept;
}

DesignResult<DesignNet> legacy_net(const NetlistModelNet& net) {
  // std::iota counts up through addresses here, giving one pointer per terminal. Sorting the
  // pointers leaves the const net untouched, and the stable sort keeps netlist order among equal
  // terminals.
  std::vector<const compiled_design::NetlistTerminal*> terminals(net.terminals.size());
  std::iota(terminals.begin(), terminals.end(), net.terminals.data());
  std::stable_sort(terminals.begin(), terminals.end(),
                   [](const auto* a, const auto* b) { return stage_rules::design_b0_terminal_less(*a, *b); });
  DesignNet row;
  if (auto reserved = reserve_items(row.terminals, terminals.size(), kDesignB0Phase, "legacy_net_terminals");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto* t : terminals) {
    // The terminal id, which the flat net rows fill in as a last member, is left at its default
    // here.
    row.terminals.push_back(
        DesignTerminal{t->designator, t->pin, t->pin_name, std::string(design_pin_type_name(t->pin_type)), {}});
  }
  auto endpoints = legacy_endpoints(net);
  if (!endpoints) return platform::forward_error(endpoints);
  auto graphical = netlist::write_netlist_graphical_links(net.graphical);
  if (!graphical) return platform::forward_error(graphical);
  // The drawn links are stored as a map, whereas flat nets store a placements struct in the same
  // member, so readers of `graphical` must handle both forms.
  auto graphical_map = json_object_to_sorted_map(std::move(*graphical));
  if (!graphical_map) return platform::forward_error(graphical_map);

  row.uid = net.uid;
  row.name = net.name;
  row.auto_named = net.auto_named;
  row.source_sheets = text_list(net.source_sheets);
  row.graphical = std::move(*graphical_map);
  row.aliases = text_list(net.aliases);
  row.endpoints = std::move(*endpoints);
  // The optional is created only when there are paths, so a net without them has no value rather
  // than an empty list. Paths and their levels keep the netlist's order.
  if (!net.hierarchy_paths.empty()) {
    auto& paths = row.hierarchy_paths.emplace();
    if (auto reserved = reserve_items(paths, net.hierarchy_paths.size(), kDesignB0Phase, "legacy_net_hierarchy_paths");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const auto& path : net.hierarchy_paths) {
      std::vector<DesignHierarchyLevel> levels;
      if (auto reserved = reserve_items(levels, path.size(), kDesignB0Phase, "legacy_net_hierarchy_levels");
          !reserved) {
        return platform::forward_error(reserved);
      }
      for (const auto& level : path) levels.push_back(hierarchy_level(level));
      paths.push_back(std::move(levels));
    }
  }
  return row;
}

}  // namespace

// The enum's numeric value is the lookup key, so renumbering its members would change the names
// written.
std::string_view design_pin_type_name(NetlistPinType type) {
  return stage_rules::electrical_type_name(static_cast<std::int64_t>(type));
}

DesignResult<std::vector<DesignNet>> build_legacy_design_nets(std::span<const NetlistModelNet> nets) {
  std::vector<DesignNet> rows;
  // Returns before the reservation, whose minimum of four would otherwise allocate for an empty
  // result.
  if (nets.empty()) return rows;
  if (!platform::try_reserve(rows, std::max<std::size_t>(4, nets.size()))) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "legacy_design_net_rows", nets.size()));
  }
  for (const NetlistModelNet& net : nets) {
    auto row = legacy_net(net);
    if (!row) return platform::forward_error(row);
    rows.push_back(std::move(*row));
  }
  return rows;
}

// Reads ASCII letters, then digits, then an optional channel suffix. U1A gives base U1, channel A,
// index 1; IC3_B gives base IC3, channel B, index 2. R3_CH1 leaves "_CH1", which fits neither
// suffix form, so it stays whole without a channel.
DesignDesignatorParts designator_parts(std::string_view designator, std::string_view sheet) {
  const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t letters = 0;
  while (letters < designator.size() && is_letter(designator[letters])) ++letters;
  std::size_t digits = letters;
  while (digits < designator.size() && is_digit(designator[digits])) ++digits;
  std::optional<char> channel;
  // At least one letter and one digit must precede the suffix, so "UA" and "1A" are not split. The
  // suffix must be a single capital, so "U1a" stays whole too.
  if (letters > 0 && digits > letters) {
    const std::string_view rest = designator.substr(digits);
    if (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z') channel = rest[0];
    if (rest.size() == 2 && rest[0] == '_' && rest[1] >= 'A' && rest[1] <= 'Z') channel = rest[1];
  }
  const std::string_view base = channel ? designator.substr(0, digits) : designator;
  // 'A' is 65 in ASCII, so subtracting 64 numbers the channels from 1 for A to 26 for Z.
  return DesignDesignatorParts{std::string(base),
                               channel ? std::optional<std::string>(std::string(1, *channel)) : std::nullopt,
                               channel ? std::optional<std::int64_t>(*channel - 64) : std::nullopt,
                               std::string(sheet)};
}

}  // namespace norvex::design::internal::design_parts
