/*
 * Appends pieces to the definitions and the body, each limited to what the other leaves of one
 * shared limit, and hands out paint ids.
 */
#include "schematic/svg/state/svg_writer_state.hpp"

#include <fmt/format.h>

namespace norvex::schematic::svg {

SvgRenderResult<void> write_limited(SvgWriterState& state, std::initializer_list<std::string_view> pieces) {
  if (!push_pieces(state.defs, state.defs_limit(), pieces)) return allocation_limit();
  return {};
}

SvgRenderResult<void> write_body(SvgWriterState& state, std::initializer_list<std::string_view> pieces) {
  if (!push_pieces(state.body, state.body_limit(), pieces)) return allocation_limit();
  return {};
}

std::string unique_paint_id(SvgWriterState& state, std::string_view prefix) {
  for (;;) {
    std::string id = fmt::format("paint-{}-{}", prefix, state.id_counter);
    ++state.id_counter;
    // An id already reserved is passed over; the counter has moved on by then, so the next try
    // differs.
    if (state.reserved_ids.insert(id).second) return id;
  }
}

}  // namespace norvex::schematic::svg
