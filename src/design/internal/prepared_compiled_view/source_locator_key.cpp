#include "design/json_documents.hpp"

#include "schematic/document/paint_validation/identity/source_identity.hpp"

namespace norvex::design::internal::prepared_compiled_view {

namespace {

schematic::paint_ir::PaintSourceLocator paint_locator(const json_output::OwnedSourceLocator& locator) {
  return std::visit([](const auto& form) { return schematic::paint_ir::PaintSourceLocator(form); }, locator);
}

}  // namespace

// Both owned forms always have a canonical text: their record kinds come from the closed table.
std::string source_locator_text(const json_output::OwnedSourceLocator& locator) {
  return schematic::paint_validation::canonical_source_locator(paint_locator(locator)).value_or(std::string());
}

std::string source_key_of_locator(const json_output::OwnedSourceLocator& locator) {
  return schematic::paint_validation::locator_source_key(paint_locator(locator)).value_or(std::string());
}

}  // namespace norvex::design::internal::prepared_compiled_view
