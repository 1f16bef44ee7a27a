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
  find_document_parameter_texts(document, ignore, std::span(&name, 1), std::span(&found, 1));
  return found;
}

void find_document_parameter_texts(const sch::schdoc::SchDocument& document, const source::SourceIgnore& ignore,
                                   std::span<const std::string_view> names,
                                   std::span<std::optional<std::string_view>> found) {
  for (auto& text : found) text.reset();
  source::SourceRecordWalk walk(document);
  while (const auto item = walk.next(true)) {
    if (ignore.excludes(item->handle)) continue;
    const auto* parameter = item->record->get_if<sch::SchRecordVariant::Parameter>();
    if (parameter == nullptr) continue;
    const auto slot = source::resolve_field_owner(document, *item->record, *item->owner);
    if (!slot || slot->warehouse != sch::schdoc::Warehouse::FileHeader || slot->index != 0) continue;
    for (std::size_t i = 0; i < names.size() && i < found.size(); ++i) {
      if (naming::compare_ignore_case(parameter->name.value, names[i]) == 0) {
        found[i] = std::string_view(parameter->text.value);
      }
    }
  }
}

}  // namespace norvex::design::internal::logical_hierarchy
