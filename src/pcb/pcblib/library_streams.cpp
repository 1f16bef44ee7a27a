/*
 * Supplies library-level streams from two sources: fresh ones built from a catalog and a parameter
 * table, and copies taken from an existing library. The path filter in regenerated() keeps the
 * copies from repeating a path that the fresh set writes, since neither function looks for
 * duplicates in the table.
 */
#include "pcb/pcblib/library_streams.hpp"

#include "core/bytes.hpp"

namespace norvex::pcb::pcblib {

namespace {

std::string u32_bytes(std::uint32_t value) {
  std::string out;
  core::append_le<std::uint32_t>(out, value);
  return out;
}

bool regenerated(std::string_view path) {
  // The trailing slash limits each prefix to children: "Library/EmbeddedFonts/0" matches,
  // "Library/EmbeddedFontsX" does not. The bare "Library/EmbeddedFonts" is a stream of its own and
  // therefore stands in the exact list.
  for (std::string_view prefix :
       {"Library/Models/", "Library/EmbeddedFonts/", "Library/ModelsNoEmbed/", "Library/Textures/"}) {
    if (path.starts_with(prefix)) return true;
  }
  for (std::string_view exact : {"Library/Data", "Library/Header", "Library/EmbeddedFonts",
                                 "Library/ComponentParamsTOC/Data", "Library/ComponentParamsTOC/Header"}) {
    if (path == exact) return true;
  }
  return false;
}

}  // namespace

std::vector<StreamTableEntry> library_side_stream_paths() {
  return {{"Library/EmbeddedFonts", u32_bytes(0)},
          {"Library/ModelsNoEmbed/Header", u32_bytes(0)},
          {"Library/ModelsNoEmbed/Data", ""},
          {"Library/Textures/Header", u32_bytes(0)},
          {"Library/Textures/Data", ""}};
}

std::vector<StreamTableEntry> write_pcblib_library_streams(std::string catalog, std::string parameter_table) {
  std::vector<StreamTableEntry> out;
  out.push_back({"Library/Data", std::move(catalog)});
  out.push_back({"Library/Header", u32_bytes(1)});
  out.push_back({"Library/ComponentParamsTOC/Header", u32_bytes(1)});
  out.push_back({"Library/ComponentParamsTOC/Data", std::move(parameter_table)});
  for (StreamTableEntry& side : library_side_stream_paths()) out.push_back(std::move(side));
  return out;
}

void carry_library_streams(std::vector<StreamTableEntry>& target, const OleInventory& source) {
  for (const InventoryStream& stream : source.streams) {
    const std::string_view path = stream.path;
    const bool carried = path == "FileHeader" || path.starts_with("FileVersionInfo/") ||
                         (path.starts_with("Library/") && !regenerated(path));
    // The bytes are copied out of the view, so target does not depend on source afterwards.
    if (carried) target.push_back({stream.path, std::string(stream.view())});
  }
}

}  // namespace norvex::pcb::pcblib
