#pragma once

// A multi-board project that a System refactor accepts, written below a folder:
//   System.PrjMbd       the system document, both boards, the harness project, a BomDoc
//   System/System.MbsDoc modules A1 and A2 (Power twice) and A3 (Sensor), each resolved by its
//                        sourceProject; a cable C1 whose own pins sit between A1 and A3, every
//                        board pin joined to its board's connector pin exactly
//   Boards/Power.PrjPcb, Boards/Sensor.PrjPcb  each its connector sheet and Shared.SchDoc
//   Harness/Loom.PrjHar  one declared file, Loom.txt
//   System/Parts.BomDoc  present only when asked for
//   Main/                the real board project, only when asked for

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiboard/project/system_records.hpp"
#include "refactor/input/review_test_support.hpp"

#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::refactor::system::testing {

struct CleanSystem {
  std::filesystem::path root;  // canonical
  std::filesystem::path prjmbd;
  multiboard::system::testing::BoardConnector power;
  multiboard::system::testing::BoardConnector sensor;
};

struct CleanSystemOptions {
  bool with_bom = false;
  // A board project's folder copied to Main/ and its project file placed by a fourth module,
  // A4, without a connector; listed after the BomDoc. (The real board project, in practice.)
  struct MainBoard {
    std::filesystem::path folder;
    std::string project_file;
  };
  std::optional<MainBoard> main_from;
  // Lines appended to System.PrjMbd as written (extra members, a numbering gap).
  std::string extra_members;
  // The text of Shared.SchDoc's one net label; A1's connector plugged into the cable crossed, each
  // of its pins on the other pin of the cable's plug.
  std::string shared_label = "SHARED_SIG";
  bool plug_crossed = false;
  // The system document without module A3, whose entry and pins the cable still names.
  bool without_sensor_module = false;
};

// Written again over the same folder with another label or cable, every other file keeps its
// bytes (without Main, which is copied only into a new folder).
CleanSystem write_clean_system(const std::filesystem::path& root, const CleanSystemOptions& options = {});

// A System placing each board project (its path relative to `root`, already written) by one
// module without a connector: System/System.MbsDoc and System.PrjMbd, which lists the system
// document and the boards in that order. Gives the PrjMbd's path.
std::filesystem::path write_board_system(const std::filesystem::path& root,
                                         const std::vector<std::filesystem::path>& board_projects);

// Every regular file below the folder with its bytes.
std::map<std::filesystem::path, std::string> tree_bytes(const std::filesystem::path& root);

// The key of the board's net of that name, as its own compile gives it (empty when none).
std::string board_net_key(const std::filesystem::path& project, std::string_view name);

// The occurrences of one board net at every module placing Power or Sensor, named by board and
// placement (Power1, Power2, Sensor1), and their review over the prepared System's compiled view.
struct ModuleNetReview {
  std::map<std::string, design::internal::json_output::NetOccurrence> targets;
  refactor::testing::GeneratedReview review;
};
ModuleNetReview review_net_at_every_module(const CleanSystem& system, const multiboard::project::PreparedSystem& prepared,
                                           std::string_view net_name);

}  // namespace norvex::refactor::system::testing
