#pragma once

// A multi-board System of generated boards, written below a folder, for the inspection's tests
// and its benchmark:
//   System.PrjMbd          the system document and every board project
//   System/System.MbsDoc   `modules` modules, module m (from 1) placing board m % boards and
//                          named A{m} (one module may go without a name); a cable W{m} into
//                          module m from module m - 1 over the first `chained` pins
//   B{b}/B{b}.PrjPcb       boards of one sheet each: a connector J1 with one pin per net, each
//                          pin on a power port of its net, the nets as `board_nets` gives them
// The SourceIds the system document stores are read from a first preparation of each board.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvex::cli::inspect::testing {

struct GeneratedSystemShape {
  int boards = 10;
  int modules = 500;
  int chained = 4;
  // The nets of board b, in the order of its connector's pins; every board the same number.
  std::function<std::vector<std::string>(int board)> board_nets;
  // A module written without a designator, so that it is known by its id alone.
  std::optional<int> unnamed_module;
};

struct GeneratedSystem {
  std::filesystem::path prjmbd;
  std::filesystem::path document;
};

// None when a board's first preparation finds no connector of as many pins as nets.
std::optional<GeneratedSystem> write_generated_system(const std::filesystem::path& root, const GeneratedSystemShape& shape);

}  // namespace norvex::cli::inspect::testing
