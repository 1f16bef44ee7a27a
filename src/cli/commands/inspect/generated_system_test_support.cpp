/*
 * Writes a whole multi-board project to disk for tests, sized by the given shape. Small boards are
 * written first and their connectors read back, because the system document must quote the ids and
 * net names of real pins. Modules then take the boards in turn, and a cable joins each module to
 * the one before it. All ids are computed from module and pin numbers, so a cable can name pins
 * and entries without looking them up.
 */
#include "cli/commands/inspect/generated_system_test_support.hpp"

#include <cstdint>

#include "core/testing_temp_dir.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::cli::inspect::testing {

namespace {

namespace fs = std::filesystem;
namespace mbt = multiboard::mbsdoc::testing;
using multiboard::system::testing::BoardConnector;

// Ids in bands, none shared: module m is m, its connector 10,000,000 + m and entry 20,000,000 + m,
// its pin i 100,000,000 + 100m + i, their parameters in the 1.1 and 1.2 billion bands; the cable
// into module m is 30,000,000 + m, its pairs in the 40 and 50 million bands.
constexpr std::int64_t kConnectors = 10000000;
constexpr std::int64_t kEntries = 20000000;
constexpr std::int64_t kPins = 100000000;

// Each module has room for 100 pins: pin 99 of module 1 is 100,000,199 and pin 0 of module 2 is
// 100,000,200. A pin index of 100 or more would run into the next module's ids.
std::int64_t pin_id(int module, int pin) { return kPins + 100LL * module + pin; }

mbt::Json parameter(std::int64_t id, const char* name, const std::string& value) {
  return mbt::obj({{"id", mbt::num(id)}, {"name", mbt::str(name)}, {"value", mbt::Json::string(value)}});
}

// Builds a module with one connector, J1, and one entry linked to it. The pins keep the order of
// the board's connector, which is what lets cable_into address them by index.
mbt::Json generated_module(int m, const std::string& board_name, const BoardConnector& board, bool named) {
  const std::int64_t connector = kConnectors + m;
  const std::int64_t entry = kEntries + m;
  mbt::Json::Array pins;
  mbt::Json::Array entry_of_pin;
  for (std::size_t i = 0; i < board.pins.size(); ++i) {
    const std::int64_t pin = pin_id(m, static_cast<int>(i));
    // Two parameter ids are set aside per pin. Pin 0 of module 1 lies 100 above the base and gets
    // 1,200,000,200 and 1,200,000,201; pin 1 continues at 1,200,000,202. The pin number shown
    // counts from 1, the id from 0.
    pins.push_back(mbt::obj({{"id", mbt::num(pin)},
                             {"number", mbt::Json::string(std::to_string(i + 1))},
                             {"parameters", mbt::arr({parameter(1200000000 + 2 * (pin - kPins), "SourceId", board.pins[i].source_id),
                                                      parameter(1200000001 + 2 * (pin - kPins), "ExternalNetName",
                                                                board.pins[i].net_name)})}}));
    // Every pin maps to the module's single entry.
    entry_of_pin.push_back(mbt::obj({{"key", mbt::num(pin)}, {"value", mbt::num(entry)}}));
  }
  // The source path starts from the System folder that holds the document, so it climbs one level
  // before entering the board's folder. The component's two parameters take ids in steps of two,
  // 1,100,000,002 and 1,100,000,003 for module 1.
  mbt::Json::Object members{
      {"$type", mbt::str("__logicalModule")},
      {"id", mbt::num(m)},
      {"source", mbt::obj({{"sourceType", mbt::str("Local")},
                           {"sourceProject", mbt::Json::string("..\\" + board_name + "\\" + board_name + ".PrjPcb")}})},
      {"components", mbt::arr({mbt::obj({{"id", mbt::num(connector)},
                                         {"designator", mbt::str("J1")},
                                         {"parameters", mbt::arr({parameter(1100000000 + 2 * m, "SourceId", board.component_id),
                                                                  parameter(1100000001 + 2 * m, "ParentSourceId", board.document_id)})},
                                         {"pins", mbt::Json::array(std::move(pins))}})})},
      {"entries", mbt::arr({mbt::obj({{"id", mbt::num(entry)}, {"definedDesignator", mbt::str("J1")},
                                      {"linkedComponent", mbt::num(connector)}})})},
      {"entryPinMap", mbt::obj({{"map", mbt::Json::array(std::move(entry_of_pin))}})}};
  // Left out altogether, not written as an empty text, when the module is to have no name.
  if (named) members.emplace_back("designator", mbt::Json::string("A" + std::to_string(m)));
  return mbt::Json::object(std::move(members));
}

// Joins module m - 1 to module m, pin i to pin i, for the first chained pins. It needs m of at
// least 2, and chained no larger than the pin count of either board, or the pairs would name pins
// that no module declares.
mbt::Json cable_into(int m, int chained) {
  mbt::Json::Array pairs;
  for (int i = 0; i < chained; ++i) {
    // Pair 1 of the cable into module 2 has the offset 201: its ids are 40,000,201 and 50,000,201,
    // and it joins pins 100,000,101 and 100,000,201.
    const std::int64_t pair = 100LL * m + i;
    pairs.push_back(mbt::obj({{"$type", mbt::str("__logicalPinToPinConnection")},
                              {"id", mbt::num(40000000 + pair)},
                              {"pinPair", mbt::obj({{"id", mbt::num(50000000 + pair)},
                                                    {"pin1", mbt::num(pin_id(m - 1, i))},
                                                    {"pin2", mbt::num(pin_id(m, i))}})}}));
  }
  return mbt::obj({{"$type", mbt::str("__logicalCableConnection")},
                   {"id", mbt::num(30000000 + m)},
                   {"designator", mbt::Json::string("W" + std::to_string(m))},
                   {"entriesConnections", mbt::arr({mbt::obj({{"id", mbt::num(35000000 + m)},
                                                              {"entry1", mbt::num(kEntries + m - 1)},
                                                              {"entry2", mbt::num(kEntries + m)},
                                                              {"physicalConnections", mbt::Json::array(std::move(pairs))}})})}});
}

}  // namespace

// Needs at least one board when there are modules, since the board is chosen by remainder. On
// nullopt the boards already written stay on disk, but neither the system document nor the project
// file has been written.
std::optional<GeneratedSystem> write_generated_system(const fs::path& root, const GeneratedSystemShape& shape) {
  std::string members = "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\n";
  std::vector<BoardConnector> boards;
  std::vector<std::string> names;
  for (int b = 0; b < shape.boards; ++b) {
    const std::string name = "B" + std::to_string(b);
    const std::vector<std::string> nets = shape.board_nets(b);
    multiboard::system::testing::write_small_board(root / name, name, nets);
    auto connector = multiboard::system::testing::prepared_board_connector(root / name / (name + ".PrjPcb"));
    // One pin per net is required, so that a net's position in the shape is also its pin index in
    // the ids.
    if (!connector || connector->pins.size() != nets.size()) return std::nullopt;
    boards.push_back(std::move(*connector));
    names.push_back(name);
    // Document1 is the system document, so board 0 becomes Document2.
    members += "[Document" + std::to_string(b + 2) + "]\r\nDocumentPath=" + name + "\\" + name + ".PrjPcb\r\n";
  }
  mbt::Json::Array modules;
  mbt::Json::Array cables;
  for (int m = 1; m <= shape.modules; ++m) {
    // Modules count from 1: with three boards, modules 1 to 4 use boards 1, 2, 0 and 1. Several
    // modules may thus share a board.
    const auto board = static_cast<std::size_t>(m % shape.boards);
    // A value of unnamed_module outside 1 to modules leaves every module named.
    modules.push_back(generated_module(m, names[board], boards[board], shape.unnamed_module != m));
    // The first module has none before it, so n modules give n - 1 cables.
    if (m > 1) cables.push_back(cable_into(m, shape.chained));
  }
  const mbt::Json logical = mbt::obj({{"uniqueId", mbt::str("GENERATED")},
                                      {"modules", mbt::Json::array(std::move(modules))},
                                      {"connections", mbt::Json::array(std::move(cables))}});
  GeneratedSystem written{.prjmbd = root / "System.PrjMbd", .document = root / "System" / "System.MbsDoc"};
  norvex::testing::write_test_file(written.document, mbt::system_archive(logical, true));
  norvex::testing::write_test_file(written.prjmbd, members);
  return written;
}

}  // namespace norvex::cli::inspect::testing
