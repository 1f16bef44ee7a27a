/*
 * Answers every compact pin payload with an invalid value error, without looking at its bytes.
 */
#include "sch/schlib/compact_pins.hpp"

namespace norvex::sch::schlib {

SchResult<SchRecord> decode_compact_pin(std::string_view payload) {
  (void)payload;
  return std::unexpected(invalid_value_error("decode binary pin", "RECORD", "compact pin records are not read yet"));
}

}  // namespace norvex::sch::schlib
