/*
 * Answers whether a refusal reason is one of a fixed table of codes, by walking the table and
 * comparing whole texts. The table is constant, so calls share no changing state and may come in
 * any order.
 */
#include "schematic/source/source_view/appearance_reasons.hpp"

#include <array>

namespace norvex::schematic {

namespace {

// The stated size must follow the list: with more than 32 entries it does not compile, and with
// fewer the array is filled up with empty texts, so an empty reason would then count as listed.
constexpr std::array<std::string_view, 32> kListedAppearanceReasons = {
    "unsupported_font_metrics",
    "unrepresentable_font_transform",
    "unsupported_native_font_frame",
    "unsupported_native_shape_frame",
    "nonfinite_derived_value",
    "nonfinite_text_measurement",
    "unqualified_native_font_integer_cast",
    "unqualified_native_font_variation_rsb",
    "unqualified_native_float_integer_cast",
    "unqualified_native_arc_bounds_angle",
    "unqualified_native_arc_bounds_cast",
    "unqualified_native_text_integer_cast",
    "unqualified_native_standalone_ieee_symbol",
    "unqualified_native_standalone_ieee_transform",
    "unqualified_netlabel_negation_factory_font_namespace",
    "unqualified_netlabel_negation_text_cast",
    "unqualified_native_port_measurement_cast",
    "unsupported_native_parameter_set_measurement_cast",
    "unsupported_direct_wire_underline",
    "unqualified_fixed_device_text_creation",
    "unqualified_native_emf_playback",
    "unqualified_native_owned_parameter_name_comparison",
    "unqualified_native_injected_parameter_formula",
    "unqualified_native_owned_parameter_expression_syntax",
    "unqualified_native_recursive_owned_parameter",
    "unqualified_native_parameter_lower_scope_or_expression",
    "unqualified_native_document_expression_syntax",
    "unqualified_native_document_special_context",
    "unqualified_native_host_datetime_profile",
    "unqualified_native_document_parameter_name_comparison",
    "unqualified_native_recursive_document_parameter",
    "unqualified_native_document_parameter_lower_scope",
};

}  // namespace

bool is_listed_appearance_reason(std::string_view reason) {
  for (const std::string_view listed : kListedAppearanceReasons) {
    // The length test rejects entries before their bytes are compared; the equality alone would
    // give the same answer.
    if (listed.size() == reason.size() && listed == reason) return true;
  }
  return false;
}

}  // namespace norvex::schematic
