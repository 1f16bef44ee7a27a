#pragma once

// The physical numbering of a page, from "physical_instance_path" to "document_number" in that
// order, as every row that carries it writes it under these names: the compilation's page
// attributes and the physical page metadata beside the graph.

#include "design/json_output/row_fields.hpp"

namespace norvex::design::json_output {

template <class R>
constexpr auto page_numbering_fields() {
  return field_list(field("physical_instance_path", &R::physical_instance_path),
                    field("channel_index", &R::channel_index), field("channel_prefix", &R::channel_prefix),
                    field("channel_alpha", &R::channel_alpha), field("room_name", &R::room_name),
                    field("physical_room_name", &R::physical_room_name),
                    field("document_number", &R::document_number));
}

}  // namespace norvex::design::json_output
