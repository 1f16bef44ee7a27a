#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "pcb/streams/ole_inventory.hpp"
#include "pcb/pcb_error.hpp"

namespace norvex::core {
class CompoundFile;
}

namespace norvex::pcb::pcblib {

// A board or library file opened for work: its inventory, proved to capture and to parse as
// its kind, and the names it is known by. Parse the inventory again to work on its contents.

struct PcbDocFile {
  std::shared_ptr<const OleInventory> inventory;
  std::optional<std::filesystem::path> source_path;  // the resolved path when opened from a path
};

struct PcbLibFile {
  std::shared_ptr<const OleInventory> inventory;
  std::filesystem::path name;  // the resolved path, or the caller's display name for bytes
  std::optional<std::filesystem::path> source_path;
};

PcbResult<PcbDocFile> open_pcbdoc_file(const std::filesystem::path& path);
PcbResult<PcbDocFile> open_pcbdoc_bytes(std::string bytes);
PcbResult<PcbDocFile> load_pcbdoc(const core::CompoundFile& file, std::optional<std::filesystem::path> source_path);

// A zero-length library opens as a new library without footprints.
PcbResult<PcbLibFile> open_pcblib_file(const std::filesystem::path& path);
PcbResult<PcbLibFile> open_pcblib_bytes(std::string bytes, std::filesystem::path name);
PcbResult<PcbLibFile> open_blank_pcblib(std::filesystem::path name, std::optional<std::filesystem::path> source_path);
PcbResult<PcbLibFile> load_pcblib(const core::CompoundFile& file, std::filesystem::path name,
                                  std::optional<std::filesystem::path> source_path);

// A path as error-context text: its UTF-8 form, invalid sequences replaced.
std::string path_text(const std::filesystem::path& path);

}  // namespace norvex::pcb::pcblib
