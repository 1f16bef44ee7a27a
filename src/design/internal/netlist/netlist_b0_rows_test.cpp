/*
 * Pins the exact JSON text of the netlist rows and checks that the counting sink agrees with the
 * real one. Values pass through the same write_json overloads, into a growable buffer for literal
 * comparison and into a NetlistByteCounter for length. The expected strings fix member order, null
 * for absent optionals and escaping, so reordering a row description breaks them.
 */
#include "design/internal/netlist/netlist_b0_rows.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "design/json_documents.hpp"

namespace norvex::design::internal::json_output {
namespace {

template <class T>
std::string netlist_text(const T& value) {
  auto buffer = JsonByteVec::growable();
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper must return
  // a string.
  EXPECT_TRUE(write_json(buffer, value));
  return buffer.bytes();
}

TEST(NetlistB0Json, EmptyDocumentAndEmptyNetKeepEveryMember) {
  EXPECT_EQ(netlist_text(NetlistB0{}), R"({"schema":"norvex_tembly.netlist.b0","generator":"norvex_tembly","components":[],"nets":[]})");
  EXPECT_EQ(netlist_text(NetlistB0{}).size(), 91u);
  EXPECT_EQ(netlist_text(NetlistNet{}),
            R"({"uid":"","name":"","auto_named":false,"source_pages":[],"terminals":[],"graphical":{"wires":[],)"
            R"("junctions":[],"labels":[],"power_ports":[],"ports":[],"sheet_entries":[],"pins":[]},"aliases":[],)"
            R"("endpoints":[],"hierarchy_paths":[]})");
  EXPECT_EQ(netlist_text(NetlistEndpoint{}),
            R"({"endpoint_id":"","role":"","element_id":"","object_id":"","name":"","source_page":null,)"
            R"("component_id":null,"designator":null,"pin":null,"pin_name":null,"pin_type":null,"connection_point":null})");
  EXPECT_EQ(netlist_text(SourcePage{}), R"({"physical_document_id":null,"source_sheet_file":null})");
}

TEST(NetlistB0Json, PinTypesLevelsAndPointsAreWrittenAsTheyAreHeld) {
  EXPECT_EQ(netlist_text(NetlistPinType::Io), R"("IO")");
  // A value outside the enumerators still writes a name, falling back to INPUT, so the write
  // succeeds.
  EXPECT_EQ(netlist_text(static_cast<NetlistPinType>(99)), R"("INPUT")");
  EXPECT_EQ(netlist_text(NetlistHierarchyLevel{"s", "c", "d", "n", -1, std::nullopt}),
            R"({"sheet_symbol_uid":"s","child_filename":"c","designator":"d","channel_name":"n","channel_index":-1,"repeat_value":null})");
  // The lowest int64 has no positive counterpart, so a writer that negated before printing digits
  // would overflow here.
  EXPECT_EQ(netlist_text(ConnectionPoint{std::numeric_limits<std::int64_t>::min(), 0}),
            R"({"x":-9223372036854775808,"y":0,"units":"norvex_coord"})");
  NetlistComponent component;
  // Entries go in unsorted and come out in byte order: "B" (0x42) precedes "a" (0x61), and "a"
  // precedes its extension "ab".
  component.parameters = JsonMemberMap::from_entries({{"b", core::JsonValue::string("1")},
                                                      {"B", core::JsonValue::string("2")},
                                                      {"a", core::JsonValue::string("3")},
                                                      {"ab", core::JsonValue::string("4")}});
  EXPECT_NE(netlist_text(component).find(R"("parameters":{"B":"2","a":"3","ab":"4","b":"1"})"), std::string::npos);
}

TEST(NetlistB0Json, CountedLengthEqualsWrittenLength) {
  NetlistB0 doc;
  // The quote and newline here, and the control byte in the net name, take more bytes escaped than
  // held, so a counter that summed raw string lengths would fall short.
  doc.components.push_back({"C\"1", "R1", std::nullopt, "R1A", SourcePage{"d", std::nullopt}, "1k\n", "0603", "lib", "", {}});
  NetlistNet net;
  net.uid = "000000000001";
  net.name = "GND\x01";
  NetlistTerminal terminal;
  terminal.component_id = "C1";
  terminal.designator = "R1";
  terminal.pin = "1";
  terminal.pin_type = NetlistPinType::Power;
  net.terminals = {terminal};
  net.graphical.pins = {{"C1", "R1", "1", "svg"}};
  net.endpoints.push_back({{"e", "pin", "el", "ob", "n"}, SourcePage{}, "C1", "R1", "1", "~", NetlistPinType::Passive, ConnectionPoint{-2540, 0}});
  // One empty path and one with a single level, whose repeat_value of 7 exercises the non-null
  // branch.
  net.hierarchy_paths = {{}, {NetlistHierarchyLevel{"s", "c", "d", "n", -1, 7}}};
  doc.nets.push_back(net);
  const std::string text = netlist_text(doc);
  NetlistByteCounter counter;
  ASSERT_TRUE(write_json(counter, doc));
  EXPECT_EQ(counter.count(), text.size());
  // A fresh counter, since the first already holds the document's length. The lambda is generic so
  // that one writer serves both the measuring and the writing sink.
  NetlistByteCounter measuring;
  auto written = write_measured(measuring, [&](auto& sink) { return write_json(sink, doc); });
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, text);
}

}  // namespace
}  // namespace norvex::design::internal::json_output
