#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::pcb {

// Every storage and stream of an opened compound file with its bytes, in directory order,
// immutable once filled. Parsed boards and libraries view the stream bytes, so they hold the
// inventory (shared) for as long as they live.

struct InventoryStream {
  std::string path;  // entry names joined by "/", relative to the root
  std::shared_ptr<const std::string> bytes;

  std::string_view view() const { return bytes ? std::string_view(*bytes) : std::string_view{}; }
};

class OleInventory {
 public:
  std::vector<std::string> storages;
  std::vector<InventoryStream> streams;
  // Streams whose bytes could not be read: path and the text of the reader's error.
  std::vector<std::pair<std::string, std::string>> unreadable;
  std::array<std::uint8_t, 16> root_class_id{};

  // Appends a stream and points its path at it (a later stream of the same path wins).
  void add_stream(std::string path, std::string bytes);
  void add_stream(std::string path, std::shared_ptr<const std::string> bytes);

  // The stream at exactly this path (compared byte for byte), or none.
  const InventoryStream* find_stream(std::string_view path) const;
  std::optional<std::string_view> stream_bytes(std::string_view path) const;

 private:
  std::map<std::string, std::size_t, std::less<>> path_index_;
};

}  // namespace norvex::pcb
