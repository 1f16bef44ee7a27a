/*
 * Groups a document's records by owner in one pass over its two warehouses, pairing each image
 * record with its row in the image storage, so that of() is a single hash lookup.
 */
#include "sch/extraction/document_children.hpp"

namespace norvex::sch::extraction {

DocumentChildren::DocumentChildren(const schdoc::SchDocument& document) {
  std::size_t image_ordinal = 0;
  for (const schdoc::Warehouse w : {schdoc::Warehouse::FileHeader, schdoc::Warehouse::Additional}) {
    const schdoc::WarehouseRecords& records = document.in(w);
    for (std::size_t i = 0; i < records.records.size(); ++i) {
      const SchRecord& record = records.records[i];
      std::optional<std::size_t> picture_row;
      if (record.variant() == SchRecordVariant::Image) {
        // Image records are numbered across FileHeader and Additional, as the storage index is.
        if (image_ordinal < document.image_storage_index.size()) picture_row = document.image_storage_index[image_ordinal];
        // An index entry past the end of the storage counts as no picture.
        if (picture_row && *picture_row >= document.image_storage.size()) picture_row.reset();
        ++image_ordinal;
      }
      // The image ordinal has already advanced, so an image without an owner still uses up its
      // number and later images keep theirs.
      if (i >= records.owners.size() || !records.owners[i]) continue;
      children_[*records.owners[i]].push_back(ChildRecord{&record, picture_row});
    }
  }
}

const std::vector<ChildRecord>& DocumentChildren::of(const schdoc::ObjectHandle& owner) const {
  const auto it = children_.find(owner);
  return it == children_.end() ? none_ : it->second;
}

}  // namespace norvex::sch::extraction
