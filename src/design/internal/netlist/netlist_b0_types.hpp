#pragma once

// The netlist b0 document as typed rows: components with their source pages and parameters, and
// nets with their terminals, graphical members, aliases, endpoints and hierarchy paths. The types
// alone, for the stages that build them; netlist_b0_rows.hpp writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/model.hpp"
#include "design/internal/netlist/netlist_contract.hpp"

namespace norvex::design::internal::json_output {

inline constexpr std::string_view kNetlistB0Schema = netlist::kNetlistSchema;

// The rows the netlist b0 shares with the compiled design's netlist, under their names there.
using compiled_design::netlist_pin_type_name;
using compiled_design::NetlistComponent;
using compiled_design::NetlistGraphical;
using compiled_design::NetlistGraphicalPin;
using compiled_design::NetlistHierarchyLevel;
using compiled_design::NetlistPinType;
using compiled_design::NetlistTerminal;
// The page a row comes from: {"physical_document_id", "source_sheet_file"}, each null when absent.
using SourcePage = compiled_design::NetlistSourcePage;
// A location in the source's own units: {"x", "y", "units": "norvex_coord"}.
using ConnectionPoint = compiled_design::ConnectionPoint;

// One endpoint as the netlist b0 document gives it: its identity texts always (the compiled
// design's netlist holds the same), the page and pin facts each null when absent.
struct NetlistEndpoint : compiled_design::NetlistEndpointIdentity {
  std::optional<SourcePage> source_page;
  std::optional<std::string> component_id;
  std::optional<std::string> designator;
  std::optional<std::string> pin;
  std::optional<std::string> pin_name;
  std::optional<NetlistPinType> pin_type;
  std::optional<ConnectionPoint> connection_point;
  bool operator==(const NetlistEndpoint&) const = default;
};

struct NetlistNet {
  std::string uid;
  std::string name;
  bool auto_named = false;
  std::vector<SourcePage> source_pages;
  std::vector<NetlistTerminal> terminals;
  NetlistGraphical graphical;
  std::vector<std::string> aliases;
  std::vector<NetlistEndpoint> endpoints;
  std::vector<compiled_design::NetlistHierarchyPath> hierarchy_paths;
  bool operator==(const NetlistNet&) const = default;
};

struct NetlistB0 {
  std::vector<NetlistComponent> components;
  std::vector<NetlistNet> nets;
  bool operator==(const NetlistB0&) const = default;
};

}  // namespace norvex::design::internal::json_output
