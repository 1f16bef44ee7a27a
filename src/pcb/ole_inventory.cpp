/*
 * Stores streams in a list and finds them by path through an index of positions in that list.
 */
#include "pcb/ole_inventory.hpp"

namespace norvex::pcb {

void OleInventory::add_stream(std::string path, std::string bytes) {
  add_stream(std::move(path), std::make_shared<const std::string>(std::move(bytes)));
}

void OleInventory::add_stream(std::string path, std::shared_ptr<const std::string> bytes) {
  // The size before the append is the new entry's position, and path is copied here before it is
  // moved away. An earlier stream of the same path stays in the list but is no longer found.
  path_index_.insert_or_assign(path, streams.size());
  streams.push_back(InventoryStream{std::move(path), std::move(bytes)});
}

const InventoryStream* OleInventory::find_stream(std::string_view path) const {
  const auto it = path_index_.find(path);
  return it == path_index_.end() ? nullptr : &streams[it->second];
}

std::optional<std::string_view> OleInventory::stream_bytes(std::string_view path) const {
  const InventoryStream* stream = find_stream(path);
  if (stream == nullptr) return std::nullopt;
  return stream->view();
}

}  // namespace norvex::pcb
