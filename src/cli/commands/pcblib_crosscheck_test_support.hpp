#pragma once

// Test helpers: the streams of a written library as another compound-file reader (python's
// olefile) sees them, and as our inventory holds them, in one comparable text. A missing tool
// fails the test rather than passing it.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/sha256.hpp"
#include "core/testing_command.hpp"
#include "pcb/streams/ole_inventory.hpp"

namespace norvex::cli::testing {

// Each stream's path, size and SHA-256, one line each, sorted by path.
inline std::string olefile_streams(const std::filesystem::path& path) {
  return norvex::testing::run_command_output(
      "/usr/bin/python3 -c 'import olefile,sys,hashlib; o=olefile.OleFileIO(sys.argv[1]); "
      "[print(\"/\".join(e), len(d), hashlib.sha256(d).hexdigest()) for e in sorted(o.listdir()) "
      "for d in [o.openstream(e).read()]]' " + norvex::testing::shell_quote(path.string()));
}

inline std::string our_streams(const pcb::OleInventory& inventory) {
  std::vector<std::string> lines;
  for (const pcb::InventoryStream& stream : inventory.streams) {
    lines.push_back(stream.path + " " + std::to_string(stream.view().size()) + " " + core::sha256_hex(stream.view()) + "\n");
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line;
  return out;
}

}  // namespace norvex::cli::testing
