#include "design/internal/logical_hierarchy/document_parameters.hpp"

#include "design/internal/naming/name_order.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_records.hpp"
#include "sch/primitives/parameter_records.hpp"

namespace norvex::design::internal::logical_hierarchy {

std::optional<std::string_view> find_document_parameter_text(const sch::schdoc::SchDocument& document,
                                                             const source::SourceIgnore& ignore,
                                                             std::string_view name) {
  std::optional<std::string_view> found;
  source::SourceRecordWalk walk(document);
  while (const auto item = walk.next(true)) {
    if (ignore.excludes(item->handle)) continue;
    const auto* parameter = item->record->get_if<sch::SchRecordVariant::Parameter>();
    if (parameter == nullptr) continue;
    const auto slot = source::resolve_field_owner(document, *item->record, *item->owner);
    if (!slot || slot->warehouse != sch::schdoc::Warehouse::FileHeader || slot->index != 0) continue;
    if (naming::compare_ignore_case(parameter->name.value, name) == 0) found = std::string_view(parameter->text.value);
  }
  return found;
}

}  // namespace norvex::design::internal::logical_hierarchy
