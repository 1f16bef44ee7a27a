/*
 * Forwards parsing, writing and authoring of pin records to the pin functions and adds no logic
 * itself.
 */
#include "sch/pins/pins_kinds.hpp"

namespace norvex::sch {

SchResult<Pin> parse_pin_record(RawFields fields) { return parse_text_pin(std::move(fields)); }

SchResult<RawFields> write_pin_record(const Pin& record) { return write_text_pin(record); }

SchResult<Pin> author_pin_record(std::uint64_t& state) { return new_authored_pin(state); }

}  // namespace norvex::sch
