/*
 * Two independent scans that select rows for the schematic compilation: one gathers target
 * references from source bindings, the other gathers pin records that a caller's predicate does
 * not claim. Both keep the order of their input and return borrowed data, so the bindings and the
 * document must outlive the results.
 */
#include "design/internal/compilation/source_selection.hpp"

#include "design/internal/source/source_records.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::design::internal::compilation {

std::vector<std::string_view> binding_target_refs(std::span<const json_output::CompilationSourceBinding> bindings,
                                                  const json_output::SchematicSourceKey& source_key,
                                                  std::string_view physical_document_key, bool terminals) {
  std::vector<std::string_view> refs;
  for (const json_output::CompilationSourceBinding& binding : bindings) {
    // All three parts must agree; a locator of another form is unequal even when document and page
    // match.
    if (binding.source_key.document_path != source_key.document_path ||
        binding.source_key.locator != source_key.locator || binding.physical_document_key != physical_document_key) {
      continue;
    }
    for (const json_output::LocalElectricalTarget& target : binding.targets) {
      if (terminals) {
        if (const auto* terminal = std::get_if<json_output::LocalTerminalTarget>(&target)) refs.push_back(terminal->terminal_ref);
      } else if (const auto* instance = std::get_if<json_output::LocalInstanceTarget>(&target)) {
        refs.push_back(instance->instance_ref);
      }
    }
  }
  return refs;
}

// next_unmapped_pin passes a predicate that is false for an exception and for every handle when
// its map is empty, so those pins are returned here.
std::vector<std::pair<sch::schdoc::ObjectHandle, const sch::SchRecord*>> unmapped_pins_by(
    const sch::schdoc::SchDocument& document, const source::SourceIgnore& ignore,
    const std::function<bool(const sch::schdoc::ObjectHandle&)>& mapped) {
  std::vector<std::pair<sch::schdoc::ObjectHandle, const sch::SchRecord*>> pins;
  source::for_each_physical_record(document, [&](const sch::SchRecord& record, const sch::schdoc::ObjectHandle& handle,
                                                 const sch::schdoc::OptionalOwnerRef&, const source::WarehouseSlot&) {
    // The order matters: mapped is asked only about pins that the ignore set admits.
    if (ignore.excludes(handle) || record.variant() != sch::SchRecordVariant::Pin || mapped(handle)) return;
    pins.emplace_back(handle, &record);
  });
  return pins;
}

}  // namespace norvex::design::internal::compilation
