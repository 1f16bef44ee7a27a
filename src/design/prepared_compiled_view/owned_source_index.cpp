#include "design/prepared_compiled_view/owned_source_index.hpp"

#include <algorithm>
#include <iterator>

namespace norvex::design::prepared_compiled_view {

namespace jo = json_output;

std::optional<jo::SchematicObjectKind> schematic_object_kind_of(std::string_view name) {
  const auto* begin = std::begin(jo::kSchematicObjectKindNames);
  const auto* end = std::end(jo::kSchematicObjectKindNames);
  const auto* found = std::find(begin, end, name);
  if (found == end) return std::nullopt;
  return static_cast<jo::SchematicObjectKind>(found - begin);
}

OwnedSourceIndex::OwnedSourceIndex(std::span<const OwnedSourceRecord> records) : records_(records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const OwnedSourceRecord& record = records[i];
    handles_.try_emplace(HandleKey{record.document, record.handle.document_id, record.handle.serial}, i);
    unique_ids_[UniqueIdKey{record.document, record.record_kind, record.unique_id}].push_back(i);
    fields_[FieldKey{record.source_key.document_path, record.unique_id, record.owner_unique_id, record.record_kind}].push_back(i);
  }
}

const OwnedSourceRecord* OwnedSourceIndex::by_handle(std::string_view document, const sch::schdoc::ObjectHandle& handle) const {
  const auto found = handles_.find(HandleKey{document, handle.document_id, handle.serial});
  return found == handles_.end() ? nullptr : &records_[found->second];
}

std::span<const std::size_t> OwnedSourceIndex::by_unique_id(std::string_view document, jo::SchematicObjectKind kind,
                                                            std::string_view unique_id) const {
  const auto found = unique_ids_.find(UniqueIdKey{document, kind, unique_id});
  if (found == unique_ids_.end()) return {};
  return found->second;
}

std::span<const std::size_t> OwnedSourceIndex::by_field(std::string_view document_path, std::string_view unique_id,
                                                        std::string_view owner_unique_id, jo::SchematicObjectKind kind) const {
  const auto found = fields_.find(FieldKey{document_path, unique_id, owner_unique_id, kind});
  if (found == fields_.end()) return {};
  return found->second;
}

}  // namespace norvex::design::prepared_compiled_view
