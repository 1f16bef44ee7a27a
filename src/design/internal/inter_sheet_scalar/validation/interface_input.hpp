#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/internal/netlist/union_find.hpp"

namespace norvex::design::internal::inter_sheet_scalar::validation {

// What the interface check between parent and child sheets reads: per document its ports and
// compile masks, per sheet symbol its sheet entries and the child documents it places. The
// hierarchy extraction builds it from the documents' local extraction before any net exists.

inline constexpr std::string_view kValidationPhase = "inter_sheet_interface_validation";
inline constexpr std::string_view kValidationCount = "interface_validation_count";

using InterfacePoint = netlist::ConnectivityPoint;
using MaskRect = local_scalar::CompileMaskRect;

struct InterfacePort {
  std::string name;
  std::vector<InterfacePoint> outline_points;
  std::optional<std::string> source_identity;
  InterfacePoint location;
};

struct InterfaceDocument {
  std::string identity;  // the logical document
  std::vector<MaskRect> masks;
  std::vector<InterfacePort> ports;
  bool metric = false;  // locations on it are written in millimetres, else in mils
};

struct InterfaceSheetEntry {
  std::string name;
  std::optional<std::string> source_identity;
  InterfacePoint location;
};

struct InterfaceSheetSymbol {
  std::string identity;
  std::string owner;                  // the document the symbol stands on
  std::vector<std::string> children;  // the child documents it names
  std::vector<InterfaceSheetEntry> entries;
  bool repeated = false;  // entry names are read through their REPEAT form
  bool masked = false;    // the symbol lies inside a compile mask of its owner
};

struct InterfaceValidationInput {
  std::vector<InterfaceDocument> documents;
  std::vector<InterfaceSheetSymbol> sheet_symbols;
};

struct InterfaceValidationResult {
  std::vector<DesignDiagnostic> diagnostics;  // sheet-entry side first, then the port side
  std::uint64_t name_resolution_tests = 0;
  std::uint64_t bus_member_expansions = 0;
  std::uint64_t generated_bytes = 0;
  std::uint64_t diagnostic_bytes = 0;
};

}  // namespace norvex::design::internal::inter_sheet_scalar::validation
