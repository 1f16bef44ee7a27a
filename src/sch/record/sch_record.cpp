#include "sch/record/sch_record.hpp"

namespace norvex::sch {

const RecordCommon& SchRecord::common() const {
  return visit([](const auto& record) -> const RecordCommon& { return record_common_of(record); });
}

RecordCommon& SchRecord::common_mut() {
  return visit([](auto& record) -> RecordCommon& { return record_common_of(record); });
}

void SchRecord::clear_ownership() {
  RecordCommon& c = common_mut();
  c.identity_lock = false;
  c.collection_token.reset();
  c.owner_index = 0;
  c.owner_index_as_read = 0;
  c.index_in_sheet.reset();
  c.index_in_sheet_as_read.reset();
  c.kept_fields.remove("OwnerIndex");
  c.kept_fields.remove("IndexInSheet");
  c.kept_fields.remove("OwnerIndexAdditionalList");
  c.kept_fields.compact();
}

}  // namespace norvex::sch
