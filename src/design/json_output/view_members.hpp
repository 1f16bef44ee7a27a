#pragma once

// The writer of the members of the compiled view c0 (and of the ones the compilation c0 shares
// with it): each record as view_member_types.hpp lists its members; here are the names. The
// types are in view_member_types.hpp, which a user that only builds or reads them includes
// instead.

#include "design/json_output/json_members.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::design::json_output {


// The compile options of any record holding them under their names, into an open object (the
// compiled design's options add their own members after them).
template <class Sink, class Options>
bool write_compile_option_members(JsonObjectOut<Sink>& o, const Options& c) {
  static constexpr auto kOptions = compile_option_fields<Options>();
  return all_fields(kOptions, [&](const auto& f) { return write_row_field(o, c, f); });
}

}  // namespace norvex::design::json_output
