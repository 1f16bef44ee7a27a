/*
 * Copies a component part row without its sources, so that the copy carries the head fields alone.
 */
#include "design/internal/components_parts/component_rows.hpp"

namespace norvex::design::internal::components_parts {

ComponentPartRow clone_component_part_head(const ComponentPartRow& row) {
  ComponentPartRow head = row;
  head.primary_source = {};
  head.sources.clear();
  return head;
}

}  // namespace norvex::design::internal::components_parts
