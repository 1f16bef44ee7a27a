#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/products.hpp"
#include "design/json_rows.hpp"
#include "design/internal/netlist/netlist_b0_rows.hpp"
#include "design/budgets.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::compiled_design::bom {

// The bill of materials of a selected project variant, "norvex_tembly.schematic_bom.a0": one
// row per listed component with its identities, source page, BOM value, footprint, library
// reference, description, parameters and whether the variant fits it.

inline constexpr std::string_view kSchematicBomSchema = "norvex_tembly.schematic_bom.a0";
inline constexpr std::string_view kBomPhase = "schematic_bom";

struct SchematicBomComponent {
  std::string component_id;
  std::string designator;
  std::optional<std::string> logical_designator;
  std::optional<std::string> physical_designator;
  NetlistSourcePage source_page;
  std::string value;
  std::string footprint;
  std::string library_ref;
  std::string description;
  json_output::StringMap parameters;
  bool fitted = true;
  bool dnp = false;
  bool operator==(const SchematicBomComponent&) const = default;
};

struct SchematicBomA0 {
  std::optional<std::string> selected_variant;
  std::vector<SchematicBomComponent> components;
  bool operator==(const SchematicBomA0&) const = default;
};

// Contract {the document's schema, "pointer: message"}.
DesignError bom_contract_error(std::string_view pointer, std::string_view message);

// Orders the rows by component id, then designator, both by their bytes, keeping equal rows in
// their order.
void sort_bom_components(std::vector<SchematicBomComponent>& components);

// The document held to the limits and its own rules (non-empty unique identities, dnp the
// inverse of fitted, a usable source page, one file per physical document), its rows sorted.
DesignResult<SchematicBomA0> validate_schematic_bom(SchematicBomA0 document, const project::DesignLimits& limits);

// The document's text, validated once more on a copy, counted and written at its exact size.
DesignResult<std::string> render_schematic_bom_a0_json(const SchematicBomA0& document,
                                                       const project::DesignLimits& limits);


}  // namespace norvex::design::internal::compiled_design::bom
