/*
 * Builds small system documents and boards as plain values for net graph tests. The JSON builders
 * nest: parameter rows go into a pin, pins and pin pairs go into a logical document, and that
 * document is packed and loaded through the real loader. The board is filled in by hand instead,
 * with one connector and its nets. Ids are derived from the caller's numbers, so callers must
 * space them.
 */
#include "multiboard/netlist/net_graph_test_support.hpp"

#include "multiboard/mbsdoc/system_document_test_support.hpp"

namespace norvex::multiboard::netlist::testing {

using namespace mbsdoc::testing;

Json parameters(std::initializer_list<TestParameter> rows, std::int64_t first_id) {
  Json::Array list;
  for (const TestParameter& row : rows) {
    list.push_back(obj({{"id", num(first_id++)}, {"name", str(row.name)}, {"value", str(row.value)}}));
  }
  return Json::array(std::move(list));
}

Json pin(std::int64_t id, std::initializer_list<TestParameter> rows) {
  // Parameter ids start at a hundred times the pin id: pin 7 numbers its rows 700, 701 and so on,
  // so more than 100 rows would run into pin 8.
  return obj({{"id", num(id)}, {"name", str("P")}, {"parameters", parameters(rows, id * 100)}});
}

Json pin_pair(std::int64_t id, const char* type, std::int64_t pin1, std::int64_t pin2) {
  // The inner pair takes the next id, so a caller passing 20 must leave 21 free.
  return obj({{"$type", str(type)}, {"id", num(id)}, {"pinPair", obj({{"id", num(id + 1)}, {"pin1", num(pin1)}, {"pin2", num(pin2)}})}});
}

mbsdoc::MbsDocument load(const Json& logical) { return mbsdoc::load_mbsdoc(system_archive(logical, false), "System.MbsDoc"); }

design::internal::prepared_design::PreparedDesign board_with_connector(const std::vector<TestBoardPin>& pins) {
  design::internal::prepared_design::PreparedDesign board;
  auto& compiled = board.compiled_design;
  compiled.logical_documents.emplace_back().id = "L1";
  compiled.logical_documents.back().source_path = "Board.SchDoc";
  compiled.physical_documents.emplace_back().id = "P1";
  compiled.physical_documents.back().logical_document_id = "L1";
  board.document_identities["Board.SchDoc"] = "DOC1";
  auto& row = board.component_pairings.emplace_back();
  row.physical_document_id = "P1";
  row.component_source_id = "CMP1";
  row.component_key = "P1:component:CMP1";
  row.parameters = {{"System", "connector"}};
  for (const TestBoardPin& pin : pins) {
    row.pins.push_back({pin.source_id, pin.net_key});
    // Pins sharing a net key share one net, whose size comes from the first of them.
    bool known = false;
    for (const auto& net : compiled.nets) known = known || net.id == pin.net_key;
    if (known) continue;
    auto& net = compiled.nets.emplace_back();
    net.id = pin.net_key;
    net.name = pin.net_key;
    net.scope = "compiled_flat";
    for (std::uint64_t i = 0; i < pin.pins_on_net; ++i) {
      auto& item = net.items.emplace_back();
      item.kind = "pin";
      item.physical_document_id = "P1";
    }
    // The extra wire makes a net with one pin hold two items.
    auto& label = net.items.emplace_back();
    label.kind = "wire";
  }
  return board;
}

}  // namespace norvex::multiboard::netlist::testing
