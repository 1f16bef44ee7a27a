// The rows the design b0 document is made of, each from its own builder: name sources, merged
// aliases, drawn objects, endpoints, legacy net rows, designator parts, classifications, sheet
// numbers, project names and variants.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "design/internal/project/project_options.hpp"
#include "core/json.hpp"
#include "design/internal/design_parts/compile_section.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/internal/design_parts/design_components.hpp"
#include "design/internal/design_parts/design_test_support.hpp"
#include "design/internal/design_parts/flat_design_nets.hpp"
#include "design/internal/design_parts/legacy_net_rows.hpp"
#include "design/internal/design_parts/net_name_sources.hpp"
#include "design/internal/design_parts/sheets_variants.hpp"
#include "design/internal/project/project_test_support.hpp"

namespace norvex::design::internal::design_parts {
namespace {

using core::JsonValue;
using namespace compiled_design;

// A growable buffer spares the helper the measuring pass that the document text needs before it is
// written.
std::string compact(const SortedJsonObject& map) {
  json_output::JsonByteVec out = json_output::JsonByteVec::growable();
  (void)json_output::write_json_map(out, map);
  return out.bytes();
}

// The same for typed rows, so that a test can compare the written bytes, and with them the member
// order and the nulls, and not just the fields of the struct.
template <class Row>
std::string compact_row(const Row& row) {
  json_output::JsonByteVec out = json_output::JsonByteVec::growable();
  (void)json_output::write_json(out, row);
  return out.bytes();
}

TEST(DesignNetRows, NameSourcesAndMergedAliases) {
  // Each input carries a case to drop or keep. Names are trimmed, blank ones are dropped, and an
  // exact repeat is dropped: the second "B", the second " C " label and the blank power port leave
  // no source. "VCC" stays twice because its role and source differ, and "C" stays twice because a
  // label and an endpoint both give it, which makes six sources.
  CompiledNetRow net = testing::flat_net("F", "VCC", "P0", {});
  net.original_name = "VCC";
  net.aliases = {"B", " A ", "B", ""};
  net.items.push_back(hierarchy_parts::net_item("net_label", "P0", " C ", "o1"));
  net.items.push_back(hierarchy_parts::net_item("net_label", "P0", " C ", "o1"));
  net.items.push_back(hierarchy_parts::net_item("power_port", "P0", "  ", "o2"));
  CompiledNetEndpoint endpoint;
  endpoint.name = "C";
  endpoint.object_id = "o3";
  net.endpoints.push_back(endpoint);
  const auto sources = collect_net_name_sources(net).value();
  std::vector<std::string> seen;
  for (const auto& s : sources) seen.push_back(s.name + "/" + s.role + "/" + s.source);
  EXPECT_EQ(seen, (std::vector<std::string>{"VCC/winner/compiled_net", "VCC/alias/original_name", "B/alias/compiled_alias",
                                            "A/alias/compiled_alias", "C/candidate/net_label", "C/candidate/endpoint"}));
  // For a drawn item the same id "o1" fills both graphical_id and object_id, next to the sheet it
  // was drawn on. The endpoint source after it has no physical_document_id.
  EXPECT_EQ(compact(sources[4].additional_properties), R"({"graphical_id":"o1","object_id":"o1","physical_document_id":"P0"})");
  EXPECT_EQ(sources[5].additional_properties.find("physical_document_id"), nullptr);
  // The aliases are trimmed, stripped of blanks and repeats, joined by the names of the sources
  // and sorted: "B", " A ", "B", "" and "C" become A, B, C. The winner "N" is left out because it
  // is the net's own name.
  EXPECT_EQ(merge_net_aliases("N", std::vector<std::string>{"B", " A ", "B", ""},
                              std::vector<DesignNameSource>{{"C", "alias", "x", {}}, {"N", "winner", "y", {}}})
                .value(),
            (std::vector<std::string>{"A", "B", "C"}));
  // An alias equal to the net name stays; a name source equal to it does not.
  EXPECT_EQ(merge_net_aliases("N", std::vector<std::string>{"N"}, std::vector<DesignNameSource>{{"N", "winner", "y", {}}}).value(),
            std::vector<std::string>{"N"});
}

TEST(DesignNetRows, AFlatNetBuildsItsWholeRow) {
  CompiledNetRow net = testing::flat_net("F", "N", "P0", {testing::terminal("R1", "1")});
  // Neither sorted nor unique, and it must come out unchanged, both as source_sheets and as
  // physical_document_ids. The legacy rows treat their sheets differently and do sort and merge
  // them.
  net.physical_document_ids = {"P1", "P0", "P1"};
  // The ids are trimmed before repeats are looked for, so " e2" and "e2" are one id and
  // endpoint_ids is e2, e1 in order of first appearance. The endpoints themselves are not merged,
  // and all three stay in the row.
  for (const char* id : {" e2", "e1", "e2"}) {
    CompiledNetEndpoint e;
    e.id = id;
    net.endpoints.push_back(e);
  }
  net.endpoints.edit()[1].connection_point = ConnectionPoint{-5, 10};
  // The five items cover the filters of the placements. Blank ids never reach object_ids, which is
  // sorted to g2, g3, w1. The kind is matched by case, so "Pin" with g3 counts as an object but
  // not as a pin, and the label with a blank id gives no label placement.
  net.items = {hierarchy_parts::net_item("pin", "P0", "", "g2"), hierarchy_parts::net_item("net_label", "P0", "N", " "),
               hierarchy_parts::net_item("wire", "P0", "", "w1"), hierarchy_parts::net_item("Pin", "P0", "", "g3"),
               hierarchy_parts::net_item("pin", "P0", "", "")};
  net.items.edit()[0].designator = "R1";
  // The second argument is the zero-based position: 999 becomes 1000, padded to twelve digits.
  const DesignNet row = build_flat_design_net(net, 999).value();
  EXPECT_EQ(row.uid, "000000001000");
  EXPECT_EQ(row.source_sheets, (std::vector<std::string>{"P1", "P0", "P1"}));
  // The compiled net's own members come last, in name order, its terminal's id after the pin's.
  const std::string written = compact_row(row);
  EXPECT_TRUE(written.ends_with(R"(,"endpoint_ids":["e2","e1"],"id":"F","physical_document_ids":["P1","P0","P1"],)"
                                R"("single_pin":false,"terminal_count":1})"))
      << written;
  EXPECT_TRUE(compact_row(row.terminals.at(0)).ends_with(R"(,"id":"T.R1.1"})")) << compact_row(row.terminals.at(0));
  // The members at the end of the written row come from typed fields; the open property map stays
  // empty, so nothing can be written twice through it.
  EXPECT_TRUE(row.additional_properties.empty());
  EXPECT_EQ(compact_row(std::get<DesignGraphicalPlacements>(row.graphical)),
            R"({"labels":[],"object_ids":["g2","g3","w1"],"pins":[{"designator":"R1","pin":"","svg_id":"g2"}],)"
            R"("ports":[],"power_ports":[],"sheet_entries":[]})");
  ASSERT_EQ(row.endpoints->size(), 3u);
  EXPECT_EQ(compact_row(std::get<DesignCompiledEndpoint>(row.endpoints->at(1))),
            R"({"connection_point":{"x":-5,"y":10,"units":"norvex_coord"},"designator":"","element_id":"","id":"e1",)"
            R"("name":"","object_id":"","parent_id":"","pin":"","pin_name":"","role":""})");
  // Index 1 alone was given a connection point, so its neighbour must have none; a default of 0, 0
  // would look like a real position.
  EXPECT_FALSE(std::get<DesignCompiledEndpoint>(row.endpoints->at(0)).connection_point.has_value());
  // The name and a label of the same name are two sources: both reach the row.
  ASSERT_TRUE(row.name_sources.has_value());
  // The label with the blank id had no placement, yet its name still counts as a source. The
  // aliases are empty because both sources carry the net's own name.
  EXPECT_EQ(row.name_sources->size(), 2u);
  EXPECT_TRUE(row.aliases.empty());
}

// The pins of a placement are in the order of their designator, pin and drawing id, each by
// bytes (R10 before R2), equal pins kept.
TEST(DesignNetRows, PlacementPinsOrderByDesignatorPinAndDrawingId) {
  // Pin numbers are compared as text too, so "10" comes before "2". The five pins end as
  // R10/10/g3, R10/10/g4, R10/2/g2 and then R2/1/g1 twice.
  std::vector<CompiledNetItem> items;
  for (const auto& [designator, pin, id] : std::vector<std::array<const char*, 3>>{
           {"R2", "1", "g1"}, {"R10", "2", "g2"}, {"R10", "10", "g4"}, {"R10", "10", "g3"}, {"R2", "1", "g1"}}) {
    CompiledNetItem item;
    item.kind = "pin";
    item.designator = designator;
    item.pin = pin;
    item.element_id = id;
    items.push_back(item);
  }
  const auto placements = build_graphical_object_placements(items).value();
  std::vector<std::string> order;
  for (const auto& pin : placements.pins) order.emplace_back(pin.svg_id.view());
  EXPECT_EQ(order, (std::vector<std::string>{"g3", "g4", "g2", "g1", "g1"}));
}

TEST(DesignNetRows, LegacyRowsOrderTerminalsByTypeNameAndWritePathsAsArrays) {
  NetlistModelNet net;
  net.uid = "u";
  net.name = "N";
  // The sheets are merged and sorted by bytes: the second "B" goes, and lower-case "a" comes after
  // "B".
  net.source_sheets = {"B", "A", "B", "a"};
  // The types are listed in the exact reverse of the expected order, and the terminals share
  // designator and pin, so the type name alone decides and an unsorted result cannot pass. The
  // order is that of the written names, not of the enum values.
  const NetlistPinType types[] = {NetlistPinType::Unknown, NetlistPinType::Tristate, NetlistPinType::Power,
                                  NetlistPinType::Passive, NetlistPinType::Output,   NetlistPinType::OpenEmitter,
                                  NetlistPinType::OpenCollector, NetlistPinType::Io, NetlistPinType::Input};
  for (const NetlistPinType type : types) {
    NetlistTerminal t;
    t.designator = "R1";
    t.pin = "1";
    t.pin_type = type;
    net.terminals.push_back(t);
  }
  // A negative channel index is written as null, but a negative repeat value is kept as -3. The
  // second path has no levels and must stay as an empty array, so that the number of paths is
  // unchanged.
  net.hierarchy_paths = {{NetlistHierarchyLevel{"S", "c.SchDoc", "U1", "CH", -1, -3}}, {}};
  const auto rows = build_legacy_design_nets(std::vector<NetlistModelNet>{net}).value();
  ASSERT_EQ(rows.size(), 1u);
  std::vector<std::string> order;
  for (const auto& t : rows[0].terminals) order.push_back(t.pin_type.value());
  EXPECT_EQ(order, (std::vector<std::string>{"INPUT", "IO", "OPEN_COLLECTOR", "OPEN_EMITTER", "OUTPUT", "PASSIVE", "POWER",
                                             "TRISTATE", "UNKNOWN"}));
  EXPECT_EQ(rows[0].source_sheets, (std::vector<std::string>{"A", "B", "a"}));
  ASSERT_TRUE(rows[0].hierarchy_paths.has_value());
  ASSERT_EQ(rows[0].hierarchy_paths->size(), 2u);
  EXPECT_TRUE(rows[0].hierarchy_paths->at(1).empty());
  EXPECT_EQ(compact_row(rows[0].hierarchy_paths->at(0).at(0)),
            R"({"channel_index":null,"channel_name":"CH","child_filename":"c.SchDoc","designator":"U1",)"
            R"("repeat_value":-3,"sheet_symbol_uid":"S"})");
  // A net with no paths at all drops the member, which differs from the empty path kept above.
  net.hierarchy_paths.clear();
  EXPECT_FALSE(build_legacy_design_nets(std::vector<NetlistModelNet>{net}).value()[0].hierarchy_paths.has_value());
  EXPECT_TRUE(build_legacy_design_nets({}).value().empty());
}

TEST(DesignComponentRows, DesignatorPartsAndClasses) {
  struct Case {
    const char* designator;
    const char* parts;
  };
  // A channel is one upper-case letter after letters and digits, with or without an underscore
  // between, and its index counts from A = 1 to Z = 26. Anything else keeps the whole text as the
  // base with null channel and index: a lower-case letter, an underscore with nothing after it,
  // two letters as in "U10AB", or no leading letters as in "1A".
  for (const Case& c : std::initializer_list<Case>{
           {"U1A", R"({"base_designator":"U1","channel":"A","channel_index":1,"sheet":"s"})"},
           {"IC3_B", R"({"base_designator":"IC3","channel":"B","channel_index":2,"sheet":"s"})"},
           {"U1_Z", R"({"base_designator":"U1","channel":"Z","channel_index":26,"sheet":"s"})"},
           {"R10", R"({"base_designator":"R10","channel":null,"channel_index":null,"sheet":"s"})"},
           {"U1a", R"({"base_designator":"U1a","channel":null,"channel_index":null,"sheet":"s"})"},
           {"U1_", R"({"base_designator":"U1_","channel":null,"channel_index":null,"sheet":"s"})"},
           {"U10AB", R"({"base_designator":"U10AB","channel":null,"channel_index":null,"sheet":"s"})"},
           {"1A", R"({"base_designator":"1A","channel":null,"channel_index":null,"sheet":"s"})"},
       }) {
    EXPECT_EQ(compact_row(designator_parts(c.designator, "s")), c.parts) << c.designator;
  }
  // The prefix is the run of letters at the start, so "LED3" gives "LED", while "3V3" starts with
  // a digit and gives an empty prefix and the type unknown.
  EXPECT_EQ(compact(classify_design_component("LED3", 2).value()), R"({"pin_count":2,"prefix":"LED","type":"passive_2pin"})");
  EXPECT_EQ(compact(classify_design_component("U12", 8).value()), R"({"pin_count":8,"prefix":"U","type":"ic"})");
  EXPECT_EQ(compact(classify_design_component("3V3", 0).value()), R"({"pin_count":0,"prefix":"","type":"unknown"})");
  // The count is signed, and a negative one is returned as an Invariant error instead of being
  // written into the row.
  EXPECT_EQ(classify_design_component("R1", -1).error().structured(),
            R"(Invariant { phase: "design_b0", reason: "negative component pin count" })");
}

TEST(DesignComponentRows, TheLastIncludedComponentWinsItsDesignator) {
  CompiledDesign design = testing::sample_design(false);
  // This second R1 comes after the sample's own, so it replaces that one; its sheet id "P9"
  // matches no document, which must give an empty sheet and not an error.
  design.components.push_back(testing::component("c9", "R1", "P9"));
  design.components.push_back(testing::component("c10", "R2", "P0"));
  // The exclusion has to apply before the last one wins. Otherwise c10 would displace c2 and R2
  // would be lost or point at a component that is not in the netlist.
  design.components.back().include_in_netlist = false;
  const auto rows = build_design_b0_netlist_components(design, nullptr, {}).value();
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    if (row.designator == "R1") {
      EXPECT_EQ(row.compiled_component_id, std::optional<std::string>("c9"));
      EXPECT_EQ(row.hierarchy->sheet, "");  // P9 is no physical document
    }
    if (row.designator == "R2") EXPECT_EQ(row.compiled_component_id, std::optional<std::string>("c2"));
  }
}

TEST(DesignSheetRows, SheetNumbersAndFileNames) {
  // A number is taken as one when it has plain digits, no leading zero and fits int64; the last
  // value here is the largest that does.
  for (const char* text : {"1", "10", "0", "9223372036854775807"}) {
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(design_sheet_number(text))) << text;
  }
  // These stay text, unchanged down to the space in " 1", so that "01" is not shortened to 1. The
  // long one is the int64 maximum plus one, which would overflow.
  for (const char* text : {"01", "A1", " 1", "1.0", "+5", "-3", "9223372036854775808", ""}) {
    EXPECT_EQ(std::get<std::string>(design_sheet_number(text)), text);
  }
  EXPECT_EQ(path_file_name("designs\\board.PrjPcb"), "board.PrjPcb");
  EXPECT_EQ(path_file_name("designs/Power.SchDoc"), "Power.SchDoc");
  // Separators at the end are dropped before the last part is taken. When nothing else is left, as
  // in the next case, the input comes back whole, although the project record writes null for such
  // a path.
  EXPECT_EQ(path_file_name("a/b/"), "b");
  EXPECT_EQ(path_file_name("/\\/"), "/\\/");
}

TEST(DesignVariantRows, VariantsKeepTheirTrimmedDnpAndNormalisedVariations) {
  // The four variations name " R2", "R10", "R2" and nothing, all with Kind=1. The dnp list trims
  // them, merges the two R2, drops the blank and sorts by bytes, which leaves R10, R2.
  const project::PrjPcbProject project = project::parse_test_project(
      "[Design]\nCurrentVariant=\n"
      "[ProjectVariant1]\nDescription=V1\nAllowFabrication=0\nVariationCount=4\n"
      "Variation1=Designator= R2|Kind=1\nVariation2=Designator=R10|Kind=1\nVariation3=Designator=R2|Kind=1\n"
      "Variation4=Designator=|Kind=1\n"
      "[ProjectVariant2]\nDescription=V2\nAllowFabrication=0\nVariationCount=0\n");
  auto variants = build_design_variants(project, {});
  ASSERT_TRUE(variants) << variants.error().structured();
  ASSERT_EQ(variants->size(), 2u);
  EXPECT_EQ(variants->at(0).is_current, std::optional<bool>(false));
  EXPECT_EQ(variants->at(0).dnp, (std::vector<std::string>{"R10", "R2"}));
  // The variation rows are not merged as the dnp list is: the repeat and the blank designator
  // stay, so there are four. The second variant has none and drops the member altogether.
  EXPECT_EQ(variants->at(0).variations->size(), 4u);
  EXPECT_FALSE(variants->at(1).variations.has_value());
  project::DesignLimits limits;
  // The project_entries limit bounds the number of variants but is reported under the resource
  // name "variants".
  limits.project_entries = 1;
  EXPECT_EQ(build_design_variants(project, limits).error().structured(),
            R"(LimitExceeded { phase: "design_b0", resource: "variants", actual: 2, limit: 1, source_identity: None })");

  // AlternatePart survives just for a Kind of exactly "2". It is cleared for "1", for a missing
  // Kind and for " 2", since the Kind is not trimmed here.
  const std::vector<project::VariantRow> rows = {{{"Kind", "1"}, {"AlternatePart", "X"}},
                                                 {{"Kind", "2"}, {"AlternatePart", "X"}},
                                                 {{"Designator", "R1"}},
                                                 {{"Kind", " 2"}, {"AlternatePart", "X"}}};
  // The flag turns this clearing on; with false, the first row keeps its "X". With it on, the
  // third row also gains an empty AlternatePart it did not have, so the lookup finds a value to
  // compare.
  const auto normalised = build_variant_rows(rows, true).value();
  EXPECT_EQ(*normalised[0].find("AlternatePart"), "");
  EXPECT_EQ(*normalised[1].find("AlternatePart"), "X");
  EXPECT_EQ(*normalised[2].find("AlternatePart"), "");
  EXPECT_EQ(*normalised[3].find("AlternatePart"), "");
  EXPECT_EQ(*build_variant_rows(rows, false).value()[0].find("AlternatePart"), "X");
}

TEST(DesignCompileSection, OptionsListTheNineteenMembersInNameOrder) {
  DesignCompileOptions o;
  // The cast assigns the ProjectOptions base part alone and leaves what DesignCompileOptions adds
  // at its initial values.
  static_cast<project::ProjectOptions&>(o) =
      project::resolve_project_options(project::parse_test_project("[Design]\nHierarchyMode=4\nChannelRoomLevelSeparator=.\n"),
                                       "GLOBAL", true)
          .value();
  json_output::JsonByteVec out = json_output::JsonByteVec::growable();
  ASSERT_TRUE(json_output::write_value(out, json_output::InNameOrder<DesignCompileOptions>{o}));
  // Each source tells where a value came from: "project" for the two keys set in the text,
  // "compile_argument" for the device sheet flag, "derived" for the effective mode and "default"
  // for the rest. The project's mode 4 is reported as STRICT_HIERARCHICAL while the effective mode
  // stays the GLOBAL passed in. There are 16 sources for 19 members, as deferred_options,
  // hierarchy_mode_value and option_sources itself have none.
  EXPECT_EQ(out.bytes(),
            R"({"allow_device_sheet_editing":true,"allow_port_net_names":false,"allow_sheet_entry_net_names":true,)"
            R"("append_sheet_number_to_local_nets":false,"auto_sheet_numbering":false,"channel_designator_format":"",)"
            R"("channel_room_level_separator":".","channel_room_naming_style":0,"deferred_options":["UniqueIdsMappings"],)"
            R"("effective_hierarchy_mode":"GLOBAL","hierarchy_mode":"STRICT_HIERARCHICAL","hierarchy_mode_value":4,)"
            R"("name_nets_hierarchically":false,"netlist_single_pin_nets":false,"new_indexing_of_sheet_symbols":true,)"
            R"("option_sources":{"allow_device_sheet_editing":"compile_argument",)"
            R"("allow_port_net_names":"default","allow_sheet_entry_net_names":"default",)"
            R"("append_sheet_number_to_local_nets":"default","auto_sheet_numbering":"default",)"
            R"("channel_designator_format":"default","channel_room_level_separator":"project",)"
            R"("channel_room_naming_style":"default","effective_hierarchy_mode":"derived","hierarchy_mode":"project",)"
            R"("name_nets_hierarchically":"default","netlist_single_pin_nets":"default",)"
            R"("new_indexing_of_sheet_symbols":"default","power_port_names_take_priority":"default",)"
            R"("push_eco_to_annotation_file":"default","reorder_documents_on_compile":"default"},)"
            R"("power_port_names_take_priority":false,"push_eco_to_annotation_file":false,)"
            R"("reorder_documents_on_compile":false})");
}

}  // namespace
}  // namespace norvex::design::internal::design_parts
