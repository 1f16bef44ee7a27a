#include "design/json_documents.hpp"

#include "schematic/document/paint_validation/identity/source_identity.hpp"

namespace norvex::design::internal::prepared_compiled_view {

// Both owned forms always have a canonical text: their record kinds come from the closed table.
std::string source_locator_text(const json_output::OwnedSourceLocator& locator) {
  return std::visit(
      [](const auto& form) {
        return schematic::paint_validation::canonical_source_locator(form).value_or(std::string());
      },
      locator);
}

std::string source_key_of_locator(const json_output::OwnedSourceLocator& locator) {
  return std::visit(
      [](const auto& form) { return schematic::paint_validation::locator_source_key(form).value_or(std::string()); },
      locator);
}

}  // namespace norvex::design::internal::prepared_compiled_view
