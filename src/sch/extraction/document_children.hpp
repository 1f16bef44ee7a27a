#pragma once

// The records each record of a document owns directly, indexed once so that every symbol's
// children are found without walking the whole document again.

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "sch/typed_record/sch_record.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::extraction {

struct ChildRecord {
  const SchRecord* record = nullptr;
  // For an Image record: the entry of the document's image storage that holds its picture.
  std::optional<std::size_t> picture_row;
};

class DocumentChildren {
 public:
  // The direct children of the FileHeader and Additional records, in document order
  // (FileHeader first). The index points into the document, which must outlive it.
  explicit DocumentChildren(const schdoc::SchDocument& document);

  const std::vector<ChildRecord>& of(const schdoc::ObjectHandle& owner) const;

 private:
  std::unordered_map<schdoc::ObjectHandle, std::vector<ChildRecord>, schdoc::ObjectHandleHash> children_;
  std::vector<ChildRecord> none_;
};

}  // namespace norvex::sch::extraction
