#pragma once

// The physical numbering of a page, from "physical_instance_path" to "document_number" in that
// order: the compilation's page attributes, and the tail of the physical page metadata beside the
// graph, which holds them as its base so that the compilation takes them whole.

#include <cstdint>
#include <string>

#include "design/json_output/row_fields.hpp"

namespace norvex::design::json_output {

struct NativePageAttributes {
  std::string physical_instance_path;
  std::int64_t channel_index = 0;
  std::string channel_prefix;
  std::string channel_alpha;
  std::string room_name;
  std::string physical_room_name;
  std::string document_number;
  bool operator==(const NativePageAttributes&) const = default;
};

constexpr auto describe(RowOf<NativePageAttributes>) {
  using R = NativePageAttributes;
  return row_fields("NativePageAttributes", field("physical_instance_path", &R::physical_instance_path),
                    field("channel_index", &R::channel_index), field("channel_prefix", &R::channel_prefix),
                    field("channel_alpha", &R::channel_alpha), field("room_name", &R::room_name),
                    field("physical_room_name", &R::physical_room_name),
                    field("document_number", &R::document_number));
}

}  // namespace norvex::design::json_output
