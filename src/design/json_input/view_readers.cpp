/*
 * Checks a compiled view's schema tag directly from the text reader, against one fixed constant.
 */
#include "design/json_input/view_readers.hpp"

namespace norvex::design::json_input {

bool read_compiled_view_schema(core::JsonTextReader& in, core::json_read::ReadContext& ctx) {
  return core::json_read::read_constant_tag(in, kCompiledViewSchema, ctx);
}

}  // namespace norvex::design::json_input
