#include "sch/pins/pins_kinds.hpp"

#include "sch/placeholder_kind.hpp"
#include "sch/record_dispatch.hpp"
#include "sch/record_identity.hpp"
#include "sch/sch_record.hpp"

namespace norvex::sch {

// Until each kind reads its own fields, a record keeps its common part and its field map.

SchResult<Pin> parse_pin_record(RawFields fields) {
  return parse_common_only_record<Pin>(std::move(fields));
}

SchResult<RawFields> write_pin_record(const Pin& record) {
  return write_record_common(record.common, 2);
}

SchResult<Pin> author_pin_record(std::uint64_t& state) {
  return author_common_only_record<Pin>(state, true);
}

}  // namespace norvex::sch

namespace norvex::sch {

SchResult<std::string> encode_binary_pin(const Pin& pin) {
  (void)pin;
  return std::unexpected(invalid_value_error("encode binary pin", "RECORD", "binary pin records are not written yet"));
}

}  // namespace norvex::sch
