#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/compound_file_unlisted.hpp"
#include "pcb/pcb_error.hpp"

namespace norvex::core {
class CompoundFile;
}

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
  // What the file holds that no listing of its streams and storages gave
  // (`core::unlisted_entry_findings`): a reader of the inventory does not see all of the file.
  std::vector<core::UnlistedEntryFinding> container_findings;
  std::array<std::uint8_t, 16> root_class_id{};

  // Appends a stream and points its path at it (a later stream of the same path wins).
  void add_stream(std::string path, std::string bytes);
  void add_stream(std::string path, std::shared_ptr<const std::string> bytes);

  // The stream at exactly this path (compared byte for byte), or none.
  const InventoryStream* find_stream(std::string_view path) const;
  std::optional<std::string_view> stream_bytes(std::string_view path) const;

  // The positions in `streams`, ascending, of the streams whose path begins with this first
  // component (the text before the first "/", or the whole path). Lets a writer that keeps a
  // few storages of a large file visit only their streams.
  std::span<const std::uint32_t> streams_under(std::string_view first_component) const;

 private:
  std::map<std::string, std::size_t, std::less<>> path_index_;
  struct ComponentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<std::uint32_t>, ComponentHash, std::equal_to<>> component_index_;
};

// Copies every storage and stream of the compound file. A stream whose bytes cannot be read is
// listed in `unreadable`, and an entry no listing gives in `container_findings`; only a file
// without a root entry fails.
PcbResult<OleInventory> capture_ole_inventory(const core::CompoundFile& file);

// The case-insensitive stream lookup of an inventory: full Unicode upper-case forms of the
// paths, the first stream of a form keeping it. It refers to the inventory it was built from.
class InventoryCaseIndex {
 public:
  const OleInventory& inventory() const { return *inventory_; }
  const std::string* stored_path(std::string_view upper_path) const;

 private:
  friend InventoryCaseIndex build_inventory_case_index(const OleInventory& inventory);
  const OleInventory* inventory_ = nullptr;
  std::unordered_map<std::string, std::string> upper_to_stored_;
};

InventoryCaseIndex build_inventory_case_index(const OleInventory& inventory);
// The stream at exactly this path, else the one whose path has the same upper-case form.
const InventoryStream* find_inventory_stream(const InventoryCaseIndex& index, std::string_view path);

// An ordered list of streams from which a compound file is built.
struct StreamTableEntry {
  std::string path;
  std::string bytes;
};
using StreamTable = std::vector<StreamTableEntry>;

// The file an inventory describes: its storages, streams and root class identifier. Refused
// when a stream could not be read at capture, so nothing is lost silently.
PcbResult<std::string> serialize_ole_inventory(const OleInventory& inventory);
// A library authored from scratch: the given storages and streams under the class identifier
// of authored libraries.
PcbResult<std::string> serialize_pcblib_layout(std::span<const std::string> storages, const StreamTable& streams,
                                               std::string_view operation);
// A library assembled from another: the given streams, the storages their paths imply, and the
// source's root class identifier.
PcbResult<std::string> serialize_stream_table(const OleInventory& source, const StreamTable& table,
                                              std::string_view operation);

// {F11B58A9-94DD-4D1F-8408-D28E027CC9D8} as stored in a root entry.
inline constexpr std::array<std::uint8_t, 16> kAuthoredPcbLibClassId = {
    0xA9, 0x58, 0x1B, 0xF1, 0xDD, 0x94, 0x1F, 0x4D, 0x84, 0x08, 0xD2, 0x8E, 0x02, 0x7C, 0xC9, 0xD8};

}  // namespace norvex::pcb
