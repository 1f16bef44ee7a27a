#pragma once

// A multi-board project on disk written by our own writers, for the tests of the system
// preparation and the compile command, the benchmark and the later system commands:
//   System.PrjMbd
//   System/System.MbsDoc  modules Main, Power (twice), Sensor, Radio (only a GUID) and Spare
//                         (no source); a cable from Power A to Sensor, a wire from Power B to
//                         Main, and a harness whose internal pairs carry a far-end chain and a
//                         loop
//   Main/                 the real board project copied in, optionally with one sheet re-saved
//                         so that a connector carries System=Connector
//   Power/, Sensor/       boards of one sheet each, written by the SchDoc writer
// The SourceIds the system document stores are read from a first preparation of each board.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::multiboard::system::testing {

// The connector of a board as a system document names it: its document's and its own unique
// ids, and its pins' source ids (in their order) with the names of their board nets.
struct BoardPin {
  std::string source_id;
  std::string net_name;
};
struct BoardConnector {
  std::string document_id;
  std::string component_id;
  std::vector<BoardPin> pins;
};

// A small board: its one sheet holds the connector J1 (System=Connector) with one pin per net,
// each pin on a power port of its net. Without `system_connector` the parameter is Kind=Connector,
// and the board has no connector a system can join.
void write_small_board(const std::filesystem::path& folder, const std::string& name, const std::vector<std::string>& nets,
                       bool system_connector = true);

// The connector a first preparation of the board project finds, or none.
std::optional<BoardConnector> prepared_board_connector(const std::filesystem::path& project_file);

struct SystemFixture {
  std::filesystem::path root;
  std::filesystem::path prjmbd;
  BoardConnector power;
  BoardConnector sensor;
  std::optional<BoardConnector> main;
};

struct SystemFixtureOptions {
  // The real board project's folder and file, copied in as Main/; none leaves Main out (its
  // module then names a project the PrjMbd does not list).
  std::optional<std::filesystem::path> main_folder;
  std::string main_file;
  // A sheet of Main (relative to its folder) re-saved so that the first component whose
  // designator starts with J has a parameter turned into System=Connector.
  std::optional<std::string> main_connector_sheet;
};

// Re-saves the sheet through the SchDoc writer with the first parameter of the first component
// whose designator starts with the prefix renamed System, valued Connector; false when there is
// none or the sheet cannot be read or written.
bool mark_first_connector(const std::filesystem::path& sheet, std::string_view designator_prefix);

// Writes the tree below `root` (which must exist) and returns where everything is.
SystemFixture write_system_fixture(const std::filesystem::path& root, const SystemFixtureOptions& options = {});

// The system document of the fixture for boards already known (for benchmarks and tests that
// build their own trees): `modules` copies of Power's module, each linked to the next by a
// cable over both pins.
std::string chained_power_system(const BoardConnector& power, int modules);

}  // namespace norvex::multiboard::system::testing
