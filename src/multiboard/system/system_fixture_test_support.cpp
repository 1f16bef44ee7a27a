/*
 * Writes small board projects and a multi-board project that joins them, for tests to open from
 * disk. The order matters: the boards are written first, then prepared to learn the ids and net
 * names of their connectors, and only then is the system document built, since its modules store
 * those ids. The JSON helpers derive the ids of components, entries and pins from the module
 * number, and the connections refer to them by the same arithmetic, so a change to the numbering
 * must be made on both sides. A second entry point builds only a system document, as a chain of
 * modules of any length.
 */
#include "multiboard/system/system_fixture_test_support.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "design/internal/prepared_design/prepared_design.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"
#include "platform/files.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/schdoc/schdoc_authoring.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::multiboard::system::testing {

namespace fs = std::filesystem;
using namespace mbsdoc::testing;

namespace {

// Creates the parent folders first, as an ofstream does not. Binary mode keeps the \r\n in the
// texts and the bytes of the archives as given on every platform.
void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

Json parameter(std::int64_t id, const std::string& name, const std::string& value) {
  return obj({{"id", num(id)}, {"name", Json::string(name)}, {"value", Json::string(value)}});
}

// A module whose connector (id * 10 + 1) carries the board connector's ids and whose pins
// (id * 100 + 1 and + 2) carry the pins' ids and the stored net names.
// Without a board connector the pins carry `names` (a board the system names but does not have).
Json board_module(std::int64_t id, const char* designator, const char* source_project, const char* project_name,
                  const char* project_guid, const BoardConnector* connector, std::vector<std::string> names) {
  // A board connector overrides the names passed in, even when it has no pins; the pins then get
  // no net name at all.
  if (connector != nullptr) {
    names.clear();
    for (const BoardPin& pin : connector->pins) names.push_back(pin.net_name);
  }
  // Module 2 gets component 21, entry 22 and pins 201 and 202. The callers write these numbers out
  // in their connections, so both formulas and the pin formula below are fixed by them.
  const std::int64_t component = id * 10 + 1;
  const std::int64_t entry = id * 10 + 2;
  Json::Array pins;
  Json::Array map;
  // A module has two pins whatever the connector holds: further connector pins are left out, and a
  // pin without a counterpart keeps an empty parameter list.
  for (std::size_t i = 0; i < 2; ++i) {
    const std::int64_t pin = id * 100 + 1 + static_cast<std::int64_t>(i);
    Json::Array parameters;
    if (connector != nullptr && i < connector->pins.size()) {
      // Parameter ids are doubled so that each pin owns an even and an odd one: pin 201 gets
      // 1200000402 for its SourceId and 1200000403 for its net name. The component's parameters do
      // the same from 1100000000, which keeps the two groups apart.
      parameters.push_back(parameter(1200000000 + pin * 2, "SourceId", connector->pins[i].source_id));
    }
    if (i < names.size()) parameters.push_back(parameter(1200000001 + pin * 2, "ExternalNetName", names[i]));
    pins.push_back(obj({{"id", num(pin)}, {"name", Json::string("P" + std::to_string(i + 1))},
                        {"number", Json::string(std::to_string(i + 1))}, {"parameters", Json::array(std::move(parameters))}}));
    // Both pins map to the module's single entry, so a connection between entries can reach either
    // of them.
    map.push_back(obj({{"key", num(pin)}, {"value", num(entry)}}));
  }
  Json::Array component_parameters;
  if (connector != nullptr) {
    component_parameters.push_back(parameter(1100000000 + component * 2, "SourceId", connector->component_id));
    component_parameters.push_back(parameter(1100000001 + component * 2, "ParentSourceId", connector->document_id));
  }
  Json::Object source = {{"sourceType", str("Local")}};
  if (source_project) source.emplace_back("sourceProject", str(source_project));
  if (project_name) source.emplace_back("projectName", str(project_name));
  if (project_guid) source.emplace_back("projectGuid", str(project_guid));
  Json::Object members = {
      {"$type", str("__logicalModule")},
      {"id", num(id)},
      {"designator", str(designator)},
      {"components", arr({obj({{"id", num(component)},
                               {"designator", str("J1")},
                               {"parameters", Json::array(std::move(component_parameters))},
                               {"pins", Json::array(std::move(pins))}})})},
      {"entries", arr({obj({{"id", num(entry)}, {"definedDesignator", str("J1")}, {"linkedComponent", num(component)}})})},
      {"entryPinMap", obj({{"map", Json::array(std::move(map))}})},
  };
  // The source is attached only when at least one of the three pointers is set; a module with none
  // has no source member, not even the Local type.
  if (source_project || project_name || project_guid) members.emplace_back("source", Json::object(std::move(source)));
  return Json::object(std::move(members));
}

// Takes up consecutive ids from `id`: three for one pin pair, five for two. With id 80 and two
// pairs it uses 80 to 84, so callers must leave that room. A pin3 of 0 means there is no second
// pair, and pin4 is then ignored.
Json pin_to_pin(std::int64_t id, std::int64_t entry1, std::int64_t entry2, std::int64_t pin1, std::int64_t pin2,
                std::int64_t pin3 = 0, std::int64_t pin4 = 0) {
  Json::Array physical = {obj({{"$type", str("__logicalPinToPinConnection")}, {"id", num(id + 1)},
                               {"pinPair", obj({{"id", num(id + 2)}, {"pin1", num(pin1)}, {"pin2", num(pin2)}})}})};
  if (pin3 != 0) {
    physical.push_back(obj({{"$type", str("__logicalPinToPinConnection")}, {"id", num(id + 3)},
                            {"pinPair", obj({{"id", num(id + 4)}, {"pin1", num(pin3)}, {"pin2", num(pin4)}})}}));
  }
  return obj({{"id", num(id)}, {"entry1", num(entry1)}, {"entry2", num(entry2)}, {"physicalConnections", Json::array(std::move(physical))}});
}

// A wire holds its one entries connection by itself; a cable lists them.
Json connection(const char* type, std::int64_t id, const char* designator, Json entries_connection) {
  // Compared as a string_view because == on two char pointers would compare addresses. Both arms
  // below name the pair type so that the conditional has one type, and only the chosen arm moves
  // the argument.
  const bool wire = std::string_view(type) == "__logicalWireConnection";
  return obj({{"$type", str(type)}, {"id", num(id)}, {"designator", str(designator)},
              wire ? std::pair<const char*, Json>{"entriesConnection", std::move(entries_connection)}
                   : std::pair<const char*, Json>{"entriesConnections", arr({std::move(entries_connection)})}});
}

// A harness whose first entry is an inter-connection entry linked to Sensor's second pin, with
// an internal pair leading to a pin named FAR; its system entry pairs two pins with each other.
Json harness(std::int64_t sensor_entry, std::int64_t sensor_pin) {
  // All four pins share the name H, so only the ExternalNetName parameter tells them apart.
  const auto named = [](std::int64_t id, const char* name) {
    return obj({{"id", num(id)}, {"name", str("H")}, {"parameters", arr({parameter(1300000000 + id, "ExternalNetName", name)})}});
  };
  // The chain runs from the sensor pin to 911 (NEAR, entry 92), then through the internal pair to
  // 912 (FAR, entry 93). Pins 913 and 914 both belong to entry 94 and are paired with each other,
  // which makes the loop. The outer connection starts at 95 and has one pair, so it ends at 97; a
  // second pair would run into the 98 used below it.
  return obj({
      {"$type", str("__logicalHarnessConnection")},
      {"id", num(9)},
      {"designator", str("H1")},
      {"components", arr({obj({{"id", num(91)}, {"pins", arr({named(911, "NEAR"), named(912, "FAR"), named(913, "LOOP_A"),
                                                              named(914, "LOOP_B")})}})})},
      {"entries", arr({obj({{"id", num(92)}, {"definedDesignator", str("HP1")}, {"isInterConnection", boolean(true)}}),
                       obj({{"id", num(93)}, {"definedDesignator", str("HP2")}}),
                       obj({{"id", num(94)}, {"calculatedDesignator", str("HS")}, {"isSystem", boolean(true)}})})},
      {"entryPinMap", obj({{"map", arr({obj({{"key", num(911)}, {"value", num(92)}}), obj({{"key", num(912)}, {"value", num(93)}}),
                                        obj({{"key", num(913)}, {"value", num(94)}}), obj({{"key", num(914)}, {"value", num(94)}})})}})},
      {"entriesConnections", arr({pin_to_pin(95, sensor_entry, 92, sensor_pin, 911)})},
      {"connectionEntriesConnections",
       arr({obj({{"id", num(98)},
                 {"physicalConnections",
                  arr({obj({{"$type", str("__logicalInternalConnection")}, {"id", num(961)},
                            {"pinPair", obj({{"id", num(962)}, {"pin1", num(911)}, {"pin2", num(912)}})}}),
                       obj({{"$type", str("__logicalInternalConnection")}, {"id", num(963)},
                            {"pinPair", obj({{"id", num(964)}, {"pin1", num(913)}, {"pin2", num(914)}})}})})}})})},
  });
}

}  // namespace

void write_small_board(const fs::path& folder, const std::string& name, const std::vector<std::string>& nets,
                       bool system_connector) {
  write_file(folder / (name + ".PrjPcb"),
             "[Design]\r\nVersion=1.0\r\nHierarchyMode=0\r\n\r\n[Document1]\r\nDocumentPath=" + name + ".SchDoc\r\n");
  // Prefixes the unique ids of this sheet, so Power gives PowCONJ, PowP0000 and PowDOCU. Boards
  // whose names share their first three characters get the same ids.
  const std::string tag = name.substr(0, 3);
  // OwnerIndex refers to the position in this list: the sheet is 0 and the component is 1. A
  // record inserted before the component would shift the owner of its designator, parameter and
  // pins.
  std::vector<std::string> records{
      std::string(sch::schdoc::testing::kSheet),
      "|RECORD=1|OwnerIndex=0|PartCount=1|CurrentPartId=1|LibReference=CONN|UniqueID=" + tag + "CONJ|Location.X=0|Location.Y=0",
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=J1",
      std::string("|RECORD=41|OwnerIndex=1|Name=") + (system_connector ? "System" : "Kind") + "|Text=Connector",
  };
  // Pin k at (10, 10 + 40k) with the power port of net k on it; unique ids sort in pin order.
  for (std::size_t k = 0; k < nets.size(); ++k) {
    // The zero padding is what keeps the text order equal to the pin order: P0002 sorts before
    // P0010, while P2 would sort after P10. It holds for indexes up to 9999.
    char number[8];
    std::snprintf(number, sizeof number, "%04zu", k);
    const std::string y = std::to_string(10 + 40 * k);
    records.push_back("|RECORD=2|OwnerIndex=1|OwnerPartId=1|Designator=" + std::to_string(k + 1) + "|Name=" + nets[k] +
                      "|Location.X=10|Location.Y=" + y + "|UniqueID=" + tag + "P" + number);
  }
  // Each port must repeat the location of its pin exactly, (10, 50) for the second net, because
  // the shared point is all that ties the pin to the net.
  for (std::size_t k = 0; k < nets.size(); ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%04zu", k);
    records.push_back("|RECORD=17|OwnerIndex=0|Text=" + nets[k] + "|Location.X=10|Location.Y=" + std::to_string(10 + 40 * k) +
                      "|UniqueID=" + tag + "W" + number);
  }
  const std::string bytes = sch::schdoc::testing::compound_file(
      {{"FileHeader", sch::schdoc::testing::warehouse(records, "|UniqueID=" + tag + "DOCU")}});
  // The hand-made bytes are only parsed here; the sheet that reaches the disk comes from the
  // SchDoc writer.
  const auto document = sch::schdoc::parse_schdoc_bytes(bytes).value();
  fs::create_directories(folder);
  (void)sch::schdoc::save_schdoc_file(document, folder / (name + ".SchDoc"));
}

bool mark_first_connector(const fs::path& sheet, std::string_view designator_prefix) {
  auto bytes = norvex::platform::read_file(sheet);
  if (!bytes) return false;
  auto document = sch::schdoc::parse_schdoc_bytes(std::move(*bytes));
  if (!document) return false;
  sch::schdoc::attach_all_records(*document);
  auto& records = document->in(sch::schdoc::Warehouse::FileHeader);
  std::optional<sch::schdoc::ObjectHandle> connector;
  // The records, owners and handles are parallel, so one index serves all three. The scan stops at
  // the first matching designator in record order and remembers its owner, the component.
  for (std::size_t i = 0; i < records.records.size() && !connector; ++i) {
    const auto* designator = records.records[i].get_if<sch::SchRecordVariant::Designator>();
    if (designator != nullptr && designator->text.value.view().starts_with(designator_prefix)) connector = records.owners[i];
  }
  if (!connector) return false;
  // Only a parameter with that same owner qualifies, and the loop returns at the first one. A
  // component without parameters falls through to false, and the sheet is not saved.
  for (std::size_t i = 0; i < records.records.size(); ++i) {
    const auto* parameter = records.records[i].get_if<sch::SchRecordVariant::Parameter>();
    if (parameter == nullptr || records.owners[i] != connector) continue;
    // The change is made on a clone and handed to edit_record by its handle, not written into the
    // stored record.
    sch::SchRecord edited = records.records[i].clone();
    auto* changed = edited.get_if<sch::SchRecordVariant::Parameter>();
    changed->name.value = "System";
    changed->text.value = "Connector";
    if (!sch::schdoc::edit_record(*document, records.handles[i], std::move(edited))) return false;
    return sch::schdoc::save_schdoc_file(*document, sheet).has_value();
  }
  return false;
}

std::optional<BoardConnector> prepared_board_connector(const fs::path& project_file) {
  // The file must exist: canonical throws when it does not, whereas a project that fails to
  // prepare gives none.
  auto design = design::internal::prepared_design::prepare_project_design(fs::canonical(project_file), "probe", {}, {});
  if (!design) return std::nullopt;
  for (const auto& row : design->component_pairings) {
    bool connector = false;
    // Name and value must match exactly, including case. The first row that has such a parameter
    // is the one returned, so later connectors of the board are not seen.
    for (const auto& [name, value] : row.parameters) connector = connector || (name == "System" && value == "Connector");
    if (!connector) continue;
    BoardConnector found;
    found.component_id = row.component_source_id;
    // The document id takes two lookups: from the row to its physical document, then from that
    // document's source path to its identity. It stays empty when either finds nothing.
    for (const auto& physical : design->compiled_design.physical_documents) {
      if (physical.id != row.physical_document_id) continue;
      const auto identity = design->document_identities.find(physical.source_path);
      if (identity != design->document_identities.end() && identity->second) found.document_id = *identity->second;
      break;
    }
    for (const auto& pin : row.pins) {
      // A pin without a net keeps an empty net name, but still takes its place in the list.
      std::string net_name;
      for (const auto& net : design->compiled_design.nets) {
        if (pin.net_key && net.id == *pin.net_key) net_name = net.name;
      }
      found.pins.push_back({pin.pin_source_identity, std::move(net_name)});
    }
    // board_module gives the i-th entry to its i-th pin, so the order must be stable. On the small
    // boards, sorting by id puts pin 1 first, which is GND on both.
    std::sort(found.pins.begin(), found.pins.end(),
              [](const BoardPin& a, const BoardPin& b) { return a.source_id < b.source_id; });
    return found;
  }
  return std::nullopt;
}

SystemFixture write_system_fixture(const fs::path& root, const SystemFixtureOptions& options) {
  SystemFixture fixture;
  fixture.root = root;
  write_small_board(root / "Power", "Power", {"GND", "VCC"});
  write_small_board(root / "Sensor", "Sensor", {"GND", "SENSE"});
  // A board that yields no connector does not stop the fixture: its connector is left empty, and
  // its modules are written without net names.
  fixture.power = prepared_board_connector(root / "Power" / "Power.PrjPcb").value_or(BoardConnector{});
  fixture.sensor = prepared_board_connector(root / "Sensor" / "Sensor.PrjPcb").value_or(BoardConnector{});
  std::string main_member;
  const bool with_main = options.main_folder.has_value();
  if (with_main) {
    fs::create_directories(root / "Main");
    fs::copy(*options.main_folder, root / "Main", fs::copy_options::recursive);
    // The result is not checked. If the sheet could not be marked, the preparation below decides
    // whether Main has a connector.
    if (options.main_connector_sheet) mark_first_connector(root / "Main" / *options.main_connector_sheet, "J");
    main_member = "[Document5]\r\nDocumentPath=Main\\" + options.main_file + "\r\n";
    fixture.main = prepared_board_connector(root / "Main" / options.main_file);
  }

  // A named string, so that the c_str() passed below stays valid during the call. Module sources
  // are relative to the System folder, hence the leading ..\, while the PrjMbd paths start at the
  // root.
  const std::string main_source = "..\\Main\\" + options.main_file;
  // The modules differ in how they name their board. A2 and A3 share one project; A4 has a path to
  // a folder that is not written, but a project name that fits Sensor; A5 has only the GUID of
  // Document4; A6 has no source. A1 names the copied board, or the project name Absent when there
  // is none.
  Json::Array modules = {
      board_module(1, "A1", with_main ? main_source.c_str() : nullptr, with_main ? nullptr : "Absent",
                   nullptr, fixture.main ? &*fixture.main : nullptr, {"GND", "VCC"}),
      board_module(2, "A2", "..\\Power\\Power.PrjPcb", nullptr, nullptr, &fixture.power, {"GND", "VCC"}),
      board_module(3, "A3", "..\\Power\\Power.PrjPcb", nullptr, nullptr, &fixture.power, {"GND", "VCC"}),
      board_module(4, "A4", "..\\Old\\Sensor.PrjPcb", "Sensor", nullptr, &fixture.sensor, {"GND", "SENSE"}),
      board_module(5, "A5", nullptr, nullptr, "{RADIO-GUID}", nullptr, {}),
      board_module(6, "A6", nullptr, nullptr, nullptr, nullptr, {}),
  };
  // Entry 22 and pin 201 belong to A2, 42 and 401 to A4, 32 and 301 to A3, 12 and 101 to A1. The
  // connections take 7 to 9 after the six modules, and their parts start at 70, 80 and 91, above
  // the last module entry, 62.
  Json::Array connections = {
      connection("__logicalCableConnection", 7, "C1", pin_to_pin(70, 22, 42, 201, 401)),
      connection("__logicalWireConnection", 8, "W1", pin_to_pin(80, 32, 12, 301, 101, 302, 102)),
      harness(42, 402),
  };
  // The same id stands as DocumentUniqueId in the PrjMbd below, so the two must change together.
  const Json logical = obj({{"uniqueId", str("SYSTEMID")},
                            {"modules", Json::array(std::move(modules))},
                            {"connections", Json::array(std::move(connections))}});
  write_file(root / "System" / "System.MbsDoc", system_archive(logical, true));
  // Document4 lists a Radio project that is never written, so that member is missing on disk. Main
  // comes last as Document5, so leaving it out makes no gap in the numbering.
  write_file(root / "System.PrjMbd",
             "\xEF\xBB\xBF[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\n"
             "DocumentUniqueId=SYSTEMID\r\n[Document2]\r\nDocumentPath=Power\\Power.PrjPcb\r\n"
             "[Document3]\r\nDocumentPath=Sensor\\Sensor.PrjPcb\r\n"
             "[Document4]\r\nDocumentPath=Radio\\Radio.PrjPcb\r\nManagedProjectGUID={RADIO-GUID}\r\n" +
                 main_member);
  fixture.prjmbd = root / "System.PrjMbd";
  return fixture;
}

std::string chained_power_system(const BoardConnector& power, int modules) {
  Json::Array module_list;
  Json::Array connections;
  for (int m = 1; m <= modules; ++m) {
    module_list.push_back(board_module(m, "P", "..\\Power\\Power.PrjPcb", nullptr, nullptr, &power, {"GND", "VCC"}));
    if (m > 1) {
      // Steps of ten leave room for the cable's own id and the five that pin_to_pin takes: module
      // 2 uses 100000020 to 100000025. The cable joins entries 12 and 22 through pins 101 to 201
      // and 102 to 202. The high base stays clear of the pin ids for fewer than a million modules,
      // and a single module gets no cable.
      const std::int64_t id = 100000000 + m * 10;
      connections.push_back(connection("__logicalCableConnection", id, "C",
                                       pin_to_pin(id + 1, (m - 1) * 10 + 2, m * 10 + 2, (m - 1) * 100 + 1, m * 100 + 1,
                                                  (m - 1) * 100 + 2, m * 100 + 2)));
    }
  }
  return system_archive(obj({{"uniqueId", str("CHAIN")}, {"modules", Json::array(std::move(module_list))},
                             {"connections", Json::array(std::move(connections))}}),
                        true);
}

}  // namespace norvex::multiboard::system::testing
