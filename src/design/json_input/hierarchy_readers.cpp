/*
 * Checks the hierarchy's schema tag by handing the shared constant-tag reader one fixed expected
 * value.
 */
#include "design/json_input/hierarchy_readers.hpp"

namespace norvex::design::json_input {

bool read_hierarchy_schema_tag(core::JsonValue& in, core::json_read::ReadContext& ctx) {
  return core::json_read::read_constant_tag(in, json_output::kSchematicHierarchySchema, ctx);
}

}  // namespace norvex::design::json_input
