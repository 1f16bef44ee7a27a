/*
 * Finds document-level parameters by name in one walk over the document's physical records. The
 * one-name form wraps its name and result in spans of length one and runs the many-name form, so
 * both match by the same rules.
 */
#include "design/internal/logical_hierarchy/document_parameters.hpp"

#include "design/internal/naming/name_order.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_ignore.hpp"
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
  // The walk writes only on a match, so a name without one would otherwise keep whatever the
  // caller left in its place.
  for (auto& text : found) text.reset();
  const source::ParameterNames classes(document, ignore);
  source::for_each_physical_record(document, [&](const sch::SchRecord& record, const sch::schdoc::ObjectHandle& handle,
                                                 const sch::schdoc::OptionalOwnerRef& owner,
                                                 const source::WarehouseSlot& at) {
    if (ignore.excludes(handle)) return;
    const auto* parameter = record.get_if<sch::SchRecordVariant::Parameter>();
    if (parameter == nullptr) return;
    const auto slot = source::resolve_field_owner(document, record, owner, classes.of(record, at));
    // Owner index 0 in another warehouse is not the document's first record, so the warehouse and
    // the index are both tested.
    if (!slot || slot->warehouse != sch::schdoc::Warehouse::FileHeader || slot->index != 0) return;
    // There is no early exit: a name listed twice fills both places, and a later record overwrites
    // an earlier text.
    for (std::size_t i = 0; i < names.size() && i < found.size(); ++i) {
      if (naming::compare_ignore_case(parameter->name.value, names[i]) == 0) {
        found[i] = std::string_view(parameter->text.value);
      }
    }
  });
}

}  // namespace norvex::design::internal::logical_hierarchy
