/*
 * Closes the object form of a row: bits in `seen` are tested in declaration order, so the first
 * required gap gets reported.
 */
#include "core/json_read/row_reader.hpp"

namespace norvex::core::json_read::row_reader_detail {

bool fail_missing(const RowShape& shape, std::uint64_t seen, ReadContext& ctx) {
  for (std::size_t i = 0; i < shape.members.size(); ++i) {
    if (!((seen >> i) & 1) && !shape.is_optional(i)) return ctx.fail([&] { return missing_field(shape.members[i]); });
  }
  return true;
}

}  // namespace norvex::core::json_read::row_reader_detail
