/*
 * Builds logical.json documents as JSON trees in memory and packs such a tree into a zip archive
 * beside fixed companion members. Small helpers make a pin, a pin-pair link and a module; the
 * three-module system combines them with hand-picked numbers, while the synthetic system computes
 * its numbers from loop positions. Objects refer to each other by plain id number, so an entry, a
 * map row or a pin pair holds together only while its arithmetic agrees with that of the object it
 * names.
 */
#include "multiboard/mbsdoc/system_document_test_support.hpp"

#include "multiboard/mbsdoc/container/zip_writer_test_support.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"

namespace norvex::multiboard::mbsdoc::testing {
namespace {

// Without a net the pin has no parameters member at all, not an empty array. The parameter's id is
// the pin's plus 5000, so pin 111 carries parameter 5111, clear of the other numbers in the
// three-module system.
Json pin(std::int64_t id, const char* name, const char* net = nullptr) {
  Json::Object members = {{"id", num(id)}, {"name", str(name)}};
  if (net != nullptr) {
    members.emplace_back("parameters",
                         arr({obj({{"id", num(id + 5000)}, {"name", str("ExternalNetName")}, {"value", str(net)}})}));
  }
  return Json::object(std::move(members));
}

// A link uses three consecutive numbers: id for itself, id + 1 for its physical connection and id
// + 2 for the pin pair. A call with 41 takes 41, 42 and 43, so the caller must keep the next two
// free.
Json pin_pair_link(std::int64_t id, const char* type, std::int64_t entry1, std::int64_t entry2, std::int64_t pin1,
                   std::int64_t pin2) {
  return obj({{"id", num(id)},
              {"entry1", num(entry1)},
              {"entry2", num(entry2)},
              {"physicalConnections",
               arr({obj({{"$type", str(type)},
                         {"id", num(id + 1)},
                         {"pinPair", obj({{"id", num(id + 2)}, {"pin1", num(pin1)}, {"pin2", num(pin2)}})}})})}});
}

// Every number but the parameter's follows from the module id by appending digits: module 2 has
// component 21, entry 22 and pins 211 and 212. Ids must stay at one digit, since module 11 would
// get component 111, the number of module 1's first pin.
Json module(std::int64_t id, const char* designator, const char* project, bool with_unknown_field) {
  const std::int64_t component = id * 10 + 1;
  const std::int64_t entry = id * 10 + 2;
  // Only the first pin has a net name, so both cases occur in each module. Both pins map to the
  // one entry, which in turn links to the component.
  Json::Object members = {
      {"$type", str("__logicalModule")},
      {"id", num(id)},
      {"designator", str(designator)},
      {"source", obj({{"sourceType", str("Local")}, {"sourceProject", str(project)}})},
      {"components", arr({obj({{"id", num(component)},
                               {"designator", str("J1")},
                               {"pins", arr({pin(component * 10 + 1, "1", "SIG"), pin(component * 10 + 2, "2")})}})})},
      {"entries", arr({obj({{"id", num(entry)}, {"definedDesignator", str("J1")}, {"linkedComponent", num(component)}})})},
      {"entryPinMap", obj({{"map", arr({obj({{"key", num(component * 10 + 1)}, {"value", num(entry)}}),
                                        obj({{"key", num(component * 10 + 2)}, {"value", num(entry)}})})}})},
  };
  if (with_unknown_field) members.emplace_back("foo", num(1));
  return Json::object(std::move(members));
}

}  // namespace

core::JsonValue three_module_system() {
  // Ids are unique across kinds, as the suite writes them; module n owns component n1 (pins
  // n11, n12) and entry n2.
  const Json wire = obj({{"$type", str("__logicalWireConnection")},
                         {"id", num(4)},
                         {"designator", str("W1")},
                         {"entriesConnection", pin_pair_link(41, "__logicalWire", 12, 32, 111, 311)}});
  // Pins 511 and 512 belong to entry 52, pins 513 and 514 to entry 53. The outer link ties module
  // 2's pin 211 to 511 and the internal one ties 511 to 513, so a path runs from the module
  // through to the second entry; 512 and 514 stay unpaired.
  const Json harness = obj({
      {"$type", str("__logicalHarnessConnection")},
      {"id", num(5)},
      {"designator", str("H1")},
      {"components", arr({obj({{"id", num(51)},
                               {"pins", arr({pin(511, "1"), pin(512, "2"), pin(513, "3"), pin(514, "4")})}})})},
      {"entries", arr({obj({{"id", num(52)}, {"definedDesignator", str("P1")}}),
                       obj({{"id", num(53)}, {"definedDesignator", str("P2")}})})},
      {"entryPinMap", obj({{"map", arr({obj({{"key", num(511)}, {"value", num(52)}}),
                                        obj({{"key", num(512)}, {"value", num(52)}}),
                                        obj({{"key", num(513)}, {"value", num(53)}}),
                                        obj({{"key", num(514)}, {"value", num(53)}})})}})},
      {"entriesConnections", arr({pin_pair_link(60, "__logicalPinToPinConnection", 22, 52, 211, 511)})},
      {"connectionEntriesConnections", arr({pin_pair_link(70, "__logicalInternalConnection", 52, 53, 511, 513)})},
  });
  // The conflict's object, 111, is the first pin of module 1, which is also an end of the wire.
  return obj({
      {"uniqueId", str("SYS")},
      {"modules", arr({module(1, "A1", "Board.PrjPcb", true), module(2, "A2", "Other.PrjPcb", false),
                       module(3, "A3", "Board.PrjPcb", false)})},
      {"connections", arr({wire, harness, obj({{"$type", str("__logicalFutureConnection")}, {"id", num(8)}})})},
      {"conflicts", arr({obj({{"$type", str("__logicalConflictPinNetName")},
                              {"id", num(9)},
                              {"object", num(111)},
                              {"oldValue", str("OLD")}})})},
  });
}

// Each band is 100000000 wide: value 18 in band 3 becomes 300000018. The total number of pins must
// stay below that width, or pin ids would run into band 4, where the entries are. Ids in the
// highest band used, 8, still fit the 32 bits that id references are read into.
core::JsonValue synthetic_system(int modules, int connectors, int pins) {
  // Ids: module m is m; its connector c is m * 1000 + c ... each kind gets a band of its own so
  // that no two objects share a number.
  const auto id = [](std::int64_t band, std::int64_t value) { return num(band * 100000000 + value); };
  Json::Array module_list;
  Json::Array connection_list;
  for (int m = 0; m < modules; ++m) {
    Json::Array components;
    Json::Array entries;
    Json::Array rows;
    for (int c = 0; c < connectors; ++c) {
      // Connectors and pins are numbered through the whole system, not per module. With 4
      // connectors of 3 pins, connector 2 of module 1 is number 6 and its pins are 18 to 20. The
      // cast comes before the multiplication so that the product is formed in 64 bits.
      const std::int64_t connector = static_cast<std::int64_t>(m) * connectors + c;
      Json::Array pin_list;
      for (int p = 0; p < pins; ++p) {
        const std::int64_t pin_number = connector * pins + p;
        pin_list.push_back(obj({{"id", id(3, pin_number)}, {"name", str("P")}, {"number", num(p + 1)}}));
        // Rows gather over all connectors of the module, because the map belongs to the module and
        // not to a component.
        rows.push_back(obj({{"key", id(3, pin_number)}, {"value", id(4, connector)}}));
      }
      components.push_back(
          obj({{"id", id(2, connector)}, {"designator", str("J")}, {"pins", Json::array(std::move(pin_list))}}));
      entries.push_back(obj({{"id", id(4, connector)}, {"linkedComponent", id(2, connector)}}));
    }
    module_list.push_back(obj({{"id", id(1, m)},
                               {"designator", str("A")},
                               {"source", obj({{"sourceType", str("Local")}, {"sourceProject", str("B.PrjPcb")}})},
                               {"components", Json::array(std::move(components))},
                               {"entries", Json::array(std::move(entries))},
                               {"entryPinMap", obj({{"map", Json::array(std::move(rows))}})}}));
  }
  // A cable from the second half of the connectors of module m to the first half of those of
  // module m + 1, one pin pair per pin, so that every pin is paired at most once.
  const int half = connectors / 2;
  // The last module has no next neighbour, so n modules give n - 1 cables, and one module or none
  // gives an empty connections array.
  for (int m = 0; m + 1 < modules; ++m) {
    Json::Array links;
    for (int k = 0; k < half; ++k) {
      // With 4 connectors per module, half is 2, and link 1 of cable 0 goes from connector 3 to
      // connector 5. With an odd count the last connector of each module stays without a cable.
      const std::int64_t from = static_cast<std::int64_t>(m) * connectors + half + k;
      const std::int64_t to = static_cast<std::int64_t>(m + 1) * connectors + k;
      const std::int64_t link = static_cast<std::int64_t>(m) * half + k;
      Json::Array physical;
      for (int p = 0; p < pins; ++p) {
        // Pairs are numbered across all cables, as links are, so the physical connection and its
        // pin pair can share this value in separate bands.
        const std::int64_t pair = link * pins + p;
        physical.push_back(obj({{"$type", str("__logicalPinToPinConnection")},
                                {"id", id(7, pair)},
                                {"pinPair", obj({{"id", id(8, pair)}, {"pin1", id(3, from * pins + p)},
                                                 {"pin2", id(3, to * pins + p)}})}}));
      }
      links.push_back(obj({{"id", id(6, link)},
                           {"entry1", id(4, from)},
                           {"entry2", id(4, to)},
                           {"physicalConnections", Json::array(std::move(physical))}}));
    }
    connection_list.push_back(obj({{"$type", str("__logicalCableConnection")},
                                   {"id", id(5, m)},
                                   {"entriesConnections", Json::array(std::move(links))}}));
  }
  return obj({{"uniqueId", str("SYNTH")},
              {"modules", Json::array(std::move(module_list))},
              {"connections", Json::array(std::move(connection_list))}});
}

std::string system_archive(const core::JsonValue& logical, bool deflate) {
  ZipArchiveSpec spec;
  // The logical text is the only content that varies; every member is written with the same
  // deflate setting.
  for (const auto& [name, content] : std::initializer_list<std::pair<const char*, std::string>>{
           {"core.json", "{\"version\":2,\"modified\":\"2026-01-02T03:04:05\"}"},
           {"styles.json", "{}"},
           {"parameters.json", "{}"},
           {"logical.json", text_of(logical)},
           {"options.json", "{}"},
           {"defaults.json", "{}"},
           {"page_1.json", "{}"},
       }) {
    spec.members.push_back({.name = name, .content = content, .deflate = deflate});
  }
  return write_zip(spec);
}

}  // namespace norvex::multiboard::mbsdoc::testing
