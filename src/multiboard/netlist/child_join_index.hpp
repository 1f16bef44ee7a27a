#pragma once

// How the system looks the connectors and pins of a module up in its prepared board: the
// board's System connectors by document unique id and unique id, its pins by component and pin
// source id with their flat nets, and the naming facts of those nets; and each module connector
// paired with one board connector. Built per module and caller, and thrown away after use.
// Takes: a prepared board and a label. Gives: the ChildJoinIndex, or the pin whose net is no
// flat net of the board (ChildCompileError).

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/declarations.hpp"
#include "multiboard/mbsdoc/logical_model.hpp"
#include "multiboard/netlist/child_compile_lookup.hpp"
#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::netlist {

// The upper-casing of the documents' parameter names: every character to its Unicode 16.0
// simple uppercase mapping, one for one (core's rule of that name).
std::string simple_uppercase_text(std::string_view text);
// Whether the two texts are equal after simple upper-casing both, without building either.
bool same_simple_uppercase(std::string_view a, std::string_view b);

// The value of the first parameter whose name equals `name` after simple upper-casing both:
// its value, or the empty text when it has none; none when no parameter has the name.
std::optional<std::string> find_parameter_value(std::span<const mbsdoc::LogicalParameter> parameters,
                                                std::string_view name);

struct ChildPinKey {
  std::size_t component = 0;
  std::string pin_source_id;
  bool operator==(const ChildPinKey&) const = default;
};
// A key looked up without copying its text: every system pin's join asks for one.
struct ChildPinKeyView {
  std::size_t component = 0;
  std::string_view pin_source_id;
};
struct ChildPinKeyHash {
  using is_transparent = void;
  std::size_t operator()(const ChildPinKey& key) const;
  std::size_t operator()(const ChildPinKeyView& key) const;
};
struct ChildPinKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return a.component == b.component && std::string_view(a.pin_source_id) == std::string_view(b.pin_source_id);
  }
};

struct ChildJoinIndex {
  // document unique id -> component unique id -> component rows, ascending.
  std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::size_t>>> connector_components;
  std::unordered_map<ChildPinKey, std::string, ChildPinKeyHash, ChildPinKeyEqual> pin_nets;
  std::unordered_map<std::string, project::ChildNetFacts> net_facts;
};

std::expected<ChildJoinIndex, ChildCompileError> build_child_join_index(std::string_view label,
                                                                        const design::PreparedDesign& design);

using ConnectorPairing = std::unordered_map<mbsdoc::ObjectId, std::size_t, mbsdoc::ObjectIdHash>;
ConnectorPairing pair_module_connectors(std::span<const mbsdoc::LogicalComponent> connectors, const ChildJoinIndex& index);

}  // namespace norvex::multiboard::netlist
