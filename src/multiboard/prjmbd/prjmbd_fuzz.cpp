// Fuzz target: any bytes read as a multi-board project (the INI text, its member sections and
// paths, each member looked up in a small folder held in memory) give a project with
// diagnostics, never a crash or a hang. The first byte chooses whether the host ignores case.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "multiboard/prjmbd/file_probe.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvex::multiboard::prjmbd;
  if (size < 1) return 0;
  MemoryFileProbe probe((data[0] & 1) != 0);
  probe.add_file("/p/System.PrjMbd");
  probe.add_file("/p/System.MbsDoc");
  probe.add_file("/p/Board/Board.PrjPcb");
  probe.add_file("/p/board/board.prjpcb");
  probe.add_file("/p/Harness.PrjHar");
  probe.add_directory("/p/Empty");
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const PrjMbdProject project =
      parse_prjmbd(bytes, std::optional<std::string>("/p"), std::optional<std::string>("System.PrjMbd"), probe);
  (void)order_members_visible_first(project.members);
  (void)board_project_members(project);
  return 0;
}
