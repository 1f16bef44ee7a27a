/*
 * Writes small multi-board projects to disk for the System refactor tests and reads facts back
 * from them. Boards and their project files are written first; the connector ids read from them
 * then go into the modules of the system document, and a cable joins those modules by number. The
 * numbers come from arithmetic on the module id, which module() and cable() have to agree on.
 * Other functions snapshot a folder's bytes, look up a board net's key and review one net at each
 * placement.
 */
#include "refactor/system/system_refactor_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <variant>
#include <vector>

#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/system/proposal_resolution.hpp"

#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"
#include "platform/files.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::refactor::system::testing {

namespace fs = std::filesystem;
using namespace multiboard::mbsdoc::testing;
using multiboard::system::testing::BoardConnector;

namespace {

void write_text(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps each \r\n of the project texts as written on every platform. An existing
  // file is truncated, so a second write over the same folder replaces it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A sheet with a one-pin part on a labelled wire, listed by both boards.
void write_shared_sheet(const fs::path& path, const std::string& label) {
  // The records connect by position: the pin and the start of the wire both lie at (100,100), and
  // the label at (150,100) lies on the wire's run from x=100 to x=200. Moving the label off that
  // run, or the pin off its start, would part the label from the pin.
  const std::vector<std::string> records{
      std::string(sch::schdoc::testing::kSheet),
      "|RECORD=1|OwnerIndex=0|PartCount=1|CurrentPartId=1|LibReference=TP|UniqueID=SHRPART1|Location.X=100|Location.Y=100",
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=TP1",
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Designator=1|Name=T|Location.X=100|Location.Y=100|UniqueID=SHRPIN01",
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=100|Y1=100|X2=200|Y2=100|UniqueID=SHRWIRE1",
      "|RECORD=25|OwnerIndex=0|Text=" + label + "|Location.X=150|Location.Y=100|UniqueID=SHRLABL1",
  };
  const auto document = sch::schdoc::parse_schdoc_bytes(sch::schdoc::testing::compound_file(
                                                            {{"FileHeader", sch::schdoc::testing::warehouse(
                                                                                records, "|UniqueID=SHRDOCU1")}}))
                            .value();
  (void)sch::schdoc::save_schdoc_file(document, path);
}

Json named_parameter(std::int64_t id, const char* name, const std::string& value) {
  return obj({{"id", num(id)}, {"name", str(name)}, {"value", Json::string(value)}});
}

// Module `id`: component id*10+1 carrying the board connector's ids, entry id*10+2, pins
// id*100+1 and +2 carrying the connector pins' source ids and net names.
Json module(std::int64_t id, const char* designator, const char* source_project, const BoardConnector& connector) {
  // Module 1 gets component 11, entry 12 and pins 101 and 102; module 3 gets 31, 32, 301 and 302.
  // cable() names these as literals, so a change to the arithmetic has to be made there too. A
  // module 7 would collide with the cable's own 7, 71 and 72.
  Json::Array pins;
  Json::Array map;
  // The cable has two wires, so two pins are enough. A connector with fewer gives fewer, and one
  // with none leaves both the pin list and the map empty.
  for (std::size_t i = 0; i < 2 && i < connector.pins.size(); ++i) {
    const std::int64_t pin = id * 100 + 1 + static_cast<std::int64_t>(i);
    pins.push_back(obj({{"id", num(pin)},
                        {"name", Json::string("P" + std::to_string(i + 1))},
                        {"number", Json::string(std::to_string(i + 1))},
                        {"parameters", arr({named_parameter(pin * 10 + 1, "SourceId", connector.pins[i].source_id),
                                            named_parameter(pin * 10 + 2, "ExternalNetName", connector.pins[i].net_name)})}}));
    // Both pins map to the module's one entry, which ties a connection naming entry 12 to pins 101
    // and 102.
    map.push_back(obj({{"key", num(pin)}, {"value", num(id * 10 + 2)}}));
  }
  return obj({{"$type", str("__logicalModule")},
              {"id", num(id)},
              {"designator", str(designator)},
              {"source", obj({{"sourceType", str("Local")}, {"sourceProject", str(source_project)}})},
              {"components", arr({obj({{"id", num(id * 10 + 1)},
                                       {"designator", str("J1")},
                                       {"parameters", arr({named_parameter(id * 100 + 90, "SourceId", connector.component_id),
                                                           named_parameter(id * 100 + 91, "ParentSourceId", connector.document_id)})},
                                       {"pins", Json::array(std::move(pins))}})})},
              {"entries", arr({obj({{"id", num(id * 10 + 2)}, {"definedDesignator", str("J1")}, {"linkedComponent", num(id * 10 + 1)}})})},
              {"entryPinMap", obj({{"map", Json::array(std::move(map))}})}});
}

// A module of a board placed without a connector: nothing of it joins a System net.
Json module_without_connector(std::int64_t id, const char* designator, const std::string& source_project) {
  return obj({{"$type", str("__logicalModule")},
              {"id", num(id)},
              {"designator", str(designator)},
              {"source", obj({{"sourceType", str("Local")}, {"sourceProject", Json::string(source_project)}})},
              {"components", arr({})},
              {"entries", arr({})},
              {"entryPinMap", obj({{"map", arr({})}})}});
}

// Joins pin1 to pin2 and pin3 to pin4, so pin1 and pin3 belong to entry1. The pairs use the four
// ids after `id`: connection 740 takes 740 to 744, and the next one has to start at 745 or later.
Json pin_pair_connection(std::int64_t id, std::int64_t entry1, std::int64_t entry2, std::int64_t pin1, std::int64_t pin2,
                         std::int64_t pin3, std::int64_t pin4) {
  const auto pair = [](std::int64_t physical, std::int64_t a, std::int64_t b) {
    return obj({{"$type", str("__logicalPinToPinConnection")}, {"id", num(physical)},
                {"pinPair", obj({{"id", num(physical + 1)}, {"pin1", num(a)}, {"pin2", num(b)}})}});
  };
  return obj({{"id", num(id)}, {"entry1", num(entry1)}, {"entry2", num(entry2)},
              {"physicalConnections", arr({pair(id + 1, pin1, pin2), pair(id + 3, pin3, pin4)})}});
}

// A cable with a plug at each end (entries 72 and 73, pins 711/712 and 713/714), its wires the
// internal pairs 711-713 and 712-714, plugged into A1's connector (101-711 and 102-712, or crossed
// 101-712 and 102-711) and A3's.
Json cable(bool plug_crossed) {
  // Straight, pin 101 reaches 301 through 711 and 713, and 102 reaches 302 through 712 and 714.
  // Crossed, 101 goes through 712 and 714 to 302 instead, so A1's two nets change places at A3.
  // Module 2's entry 22 appears in no connection, which keeps A2 off the cable.
  const auto pin = [](std::int64_t id, const char* name) { return obj({{"id", num(id)}, {"name", str(name)}}); };
  const auto internal = [](std::int64_t physical, std::int64_t a, std::int64_t b) {
    return obj({{"$type", str("__logicalInternalConnection")}, {"id", num(physical)},
                {"pinPair", obj({{"id", num(physical + 1)}, {"pin1", num(a)}, {"pin2", num(b)}})}});
  };
  return obj({
      {"$type", str("__logicalCableConnection")},
      {"id", num(7)},
      {"designator", str("C1")},
      {"components", arr({obj({{"id", num(71)}, {"pins", arr({pin(711, "A1"), pin(712, "A2"), pin(713, "B1"), pin(714, "B2")})}})})},
      {"entries", arr({obj({{"id", num(72)}, {"definedDesignator", str("P1")}}), obj({{"id", num(73)}, {"definedDesignator", str("P2")}})})},
      {"entryPinMap", obj({{"map", arr({obj({{"key", num(711)}, {"value", num(72)}}), obj({{"key", num(712)}, {"value", num(72)}}),
                                        obj({{"key", num(713)}, {"value", num(73)}}), obj({{"key", num(714)}, {"value", num(73)}})})}})},
      {"entriesConnections",
       arr({plug_crossed ? pin_pair_connection(740, 12, 72, 101, 712, 102, 711) : pin_pair_connection(740, 12, 72, 101, 711, 102, 712),
            pin_pair_connection(750, 73, 32, 713, 301, 714, 302)})},
      {"connectionEntriesConnections", arr({obj({{"id", num(76)}, {"entry1", num(72)}, {"entry2", num(73)},
                                                 {"physicalConnections", arr({internal(761, 711, 713), internal(763, 712, 714)})}})})},
  });
}

void write_board_project(const fs::path& folder, const std::string& name) {
  write_text(folder / (name + ".PrjPcb"), "[Design]\r\nVersion=1.0\r\nHierarchyMode=0\r\n\r\n[Document1]\r\nDocumentPath=" +
                                              name + ".SchDoc\r\n\r\n[Document2]\r\nDocumentPath=Shared.SchDoc\r\n");
}

}  // namespace

CleanSystem write_clean_system(const fs::path& root, const CleanSystemOptions& options) {
  namespace mt = multiboard::system::testing;
  // canonical() fails for a path that does not exist, so the folder has to be created first.
  fs::create_directories(root);
  CleanSystem out;
  out.root = fs::canonical(root);
  const fs::path boards = out.root / "Boards";
  mt::write_small_board(boards, "Power", {"GND", "VCC"});
  mt::write_small_board(boards, "Sensor", {"GND", "SENSE"});
  write_shared_sheet(boards / "Shared.SchDoc", options.shared_label);
  // The project files have to list both sheets before the connectors are read through them below.
  write_board_project(boards, "Power");
  write_board_project(boards, "Sensor");
  // A connector that cannot be prepared becomes a default BoardConnector and raises no failure
  // here; module() then writes only the pins it holds.
  out.power = mt::prepared_board_connector(boards / "Power.PrjPcb").value_or(BoardConnector{});
  out.sensor = mt::prepared_board_connector(boards / "Sensor.PrjPcb").value_or(BoardConnector{});

  // A1 and A2 carry the same source ids and net names, as they place one board twice; the
  // designator and the ids built from 1 and 2 tell them apart. The paths begin with "..\" because
  // the system document lies in System, one level below the root.
  Json::Array modules{module(1, "A1", "..\\Boards\\Power.PrjPcb", out.power),
                      module(2, "A2", "..\\Boards\\Power.PrjPcb", out.power)};
  // Only the module is left out: the Sensor project stays on disk and stays listed as Document3.
  if (!options.without_sensor_module) modules.push_back(module(3, "A3", "..\\Boards\\Sensor.PrjPcb", out.sensor));
  std::string main_member;
  if (options.main_from) {
    fs::copy(options.main_from->folder, out.root / "Main", fs::copy_options::recursive);
    // Used as it is in System.PrjMbd, which lies at the root, and behind "..\" in the system
    // document.
    const std::string project = "Main\\" + options.main_from->project_file;
    modules.push_back(module_without_connector(4, "A4", "..\\" + project));
    main_member = "[Document6]\r\nDocumentPath=" + project + "\r\n";
  }
  const Json logical = obj({{"uniqueId", str("CLEANSYS")},
                            {"modules", Json::array(std::move(modules))},
                            {"connections", arr({cable(options.plug_crossed)})}});
  write_text(out.root / "System" / "System.MbsDoc", system_archive(logical, true));
  write_text(out.root / "Harness" / "Loom.PrjHar", "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=Loom.txt\r\n");
  write_text(out.root / "Harness" / "Loom.txt", "loom wiring notes\n");
  // Document5 names Parts.BomDoc in either case, so without this option the project lists a file
  // that is not on disk.
  if (options.with_bom) write_text(out.root / "System" / "Parts.BomDoc", "bom\n");
  // DocumentUniqueId repeats the logical uniqueId. Extra members come last, so a section that
  // continues the numbering is Document6, or Document7 when A4's board has taken Document6.
  write_text(out.root / "System.PrjMbd",
             "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\nDocumentUniqueId=CLEANSYS\r\n"
             "[Document2]\r\nDocumentPath=Boards\\Power.PrjPcb\r\n[Document3]\r\nDocumentPath=Boards\\Sensor.PrjPcb\r\n"
             "[Document4]\r\nDocumentPath=Harness\\Loom.PrjHar\r\n[Document5]\r\nDocumentPath=System\\Parts.BomDoc\r\n" +
                 main_member + options.extra_members);
  out.prjmbd = out.root / "System.PrjMbd";
  return out;
}

fs::path write_board_system(const fs::path& root, const std::vector<fs::path>& board_projects) {
  Json::Array modules;
  std::string members = "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\nDocumentUniqueId=BOARDSYS\r\n";
  for (std::size_t i = 0; i < board_projects.size(); ++i) {
    std::string relative = board_projects[i].generic_string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    // The system document holds Document1, so the first board is module 1 and A1 but Document2.
    const std::string designator = "A" + std::to_string(i + 1);
    modules.push_back(module_without_connector(static_cast<std::int64_t>(i + 1), designator.c_str(), "..\\" + relative));
    members += "[Document" + std::to_string(i + 2) + "]\r\nDocumentPath=" + relative + "\r\n";
  }
  const Json logical = obj({{"uniqueId", str("BOARDSYS")}, {"modules", Json::array(std::move(modules))}, {"connections", arr({})}});
  write_text(root / "System" / "System.MbsDoc", system_archive(logical, true));
  write_text(root / "System.PrjMbd", members);
  return root / "System.PrjMbd";
}

std::map<fs::path, std::string> tree_bytes(const fs::path& root) {
  // The keys keep the root in front, so snapshots are comparable for one folder before and after a
  // step, not between two folders. Directories are skipped, so an added empty one goes unnoticed.
  std::map<fs::path, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    out.emplace(entry.path(), platform::read_file(entry.path()).value_or(std::string()));
  }
  return out;
}

std::string board_net_key(const fs::path& project, std::string_view name) {
  auto admitted = admit_project_sources(project);
  // EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used where a value is
  // returned, so each check needs its own return. The message is built only on failure, so error()
  // is not called on a success.
  EXPECT_TRUE(admitted) << admitted.error().message();
  if (!admitted) return {};
  auto compiled = compile_admitted_design(*admitted);
  EXPECT_TRUE(compiled) << compiled.error().message();
  if (!compiled) return {};
  for (const CompiledNetRow& row : compiled_net_rows(*compiled)) {
    if (row.resolved_name == name) return std::string(row.net_key);
  }
  return {};
}

ModuleNetReview review_net_at_every_module(const CleanSystem& system, const multiboard::project::PreparedSystem& prepared,
                                           std::string_view net_name) {
  namespace jo = design::internal::json_output;
  ModuleNetReview out;
  auto root = select_proposal_definition(prepared.compiled_view.view, {});
  EXPECT_TRUE(root);
  if (!root) return out;
  std::map<std::string, fs::path> project_of_definition;
  for (const jo::CompiledDefinition& definition : prepared.compiled_view.view.definitions) {
    // Definitions without a source, or with another kind than DesignSource, are not entered, and
    // at() below throws for an instance that refers to one.
    if (const auto* source = definition.source ? std::get_if<jo::DesignSource>(&*definition.source) : nullptr) {
      project_of_definition[definition.id] = source->project_path;
    }
  }
  std::map<std::string, int> placed;
  std::vector<jo::NetOccurrence> nets;
  for (const jo::StructuralInstance& instance : root->instances) {
    const fs::path project = project_of_definition.at(instance.definition_ref.value_or(""));
    if (project.parent_path().filename() != "Boards") continue;  // only the small boards hold the nets asked for
    const std::string board = project.stem().string();
    // The key comes from compiling the board alone, once per placement. Both Power occurrences
    // therefore ask for the same net and differ by instance id. The name has to exist on every
    // board visited: one that only Power has records a failure at Sensor.
    jo::NetOccurrence target{{instance.id}, board_net_key(system.root / "Boards" / project.filename(), net_name)};
    EXPECT_FALSE(target.net_ref.empty()) << board << " has no net " << net_name;
    // The copy has to be taken before target is moved into the map.
    nets.push_back(target);
    // Each board's count starts at zero and follows the order of the instances.
    out.targets[board + std::to_string(++placed[board])] = std::move(target);
  }
  auto review = refactor::testing::generate_review(prepared.compiled_view, nets);
  EXPECT_TRUE(review) << review.error().message();
  if (review) out.review = std::move(*review);
  return out;
}

}  // namespace norvex::refactor::system::testing
