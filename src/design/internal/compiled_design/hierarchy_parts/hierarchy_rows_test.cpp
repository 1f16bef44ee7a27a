/*
 * Hand-built compiled designs are turned into the hierarchy record, and one list of that record is
 * compared as compact JSON text. A shared base design holds one harness link; tests copy it and
 * change one fact, so a changed result can be traced to that fact. The helper rows_of gives back
 * the whole error text when the build fails, which lets limit tests compare errors through the
 * same call as rows. Expected texts are exact, so a change in key order or number format breaks
 * them too.
 */
#include "design/internal/compiled_design/hierarchy_parts/hierarchy_rows.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "design/internal/compiled_design/hierarchy_parts/hierarchy_test_support.hpp"
#include "design/internal/compiled_design/hierarchy_parts/schematic_hierarchy.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {
namespace {


// Pages A and B of the top sheet hang under roots outside the net; C, a page of the harness
// sheet, hangs under B through symbol S. The net lists A, B and C in that order, so the parent
// of C is found after 3 + 3 + 2 tests.
CompiledDesign harness_link_design() {
  CompiledDesign design;
  design.options.hierarchy_mode = design.options.effective_hierarchy_mode = "HIERARCHICAL";
  design.logical_documents = {sheet("LT", 0), sheet("LX", 1)};
  // The arguments are id, sheet, ordinal and parent page. Q1 and Q2 have no parent and are the
  // roots. Tests reach page C as index 4, so new pages belong at the end of this list.
  design.physical_documents = {page("Q1", "LT", 0), page("Q2", "LT", 1), page("A", "LT", 2, "Q1"),
                               page("B", "LT", 3, "Q2"), page("C", "LX", 4, "B")};
  design.physical_documents[4].parent_sheet_symbol_id = "S";
  CompiledSheetSymbolRow symbol;
  symbol.id = "S";
  symbol.logical_document_id = "LT";
  symbol.source_object_id = "SU";
  symbol.child_logical_document_id = "LX";
  design.sheet_symbols = {symbol};
  CompiledNetRow net;
  net.name = "HB";
  net.scope = "inter_sheet_link";
  // No page has the id Z?, so the net also carries a page the design cannot resolve, and the link
  // must still be found.
  net.physical_document_ids = {"A", "B", "C", "Z?"};
  // The harness entry lies on the parent page B and the port on the child page C. The entry's
  // parent_id carries blanks and braces on purpose, while its own name "e" must not show up in the
  // link.
  net.items = {net_item("harness_entry", "B", "e", "E1", "  {AB12} "), net_item("port", "C", "p", "P1")};
  design.nets = {net};
  return design;
}

TEST(HierarchyLinks, HarnessEntriesAreNamedByTheirParentWithoutBraces) {
  // compiled_sheet_index is the page's ordinal (3 for B, 4 for C), while sheet_index is the
  // ordinal of the sheet it shows (0 for LT, 1 for LX). The trimmed and unbraced "AB12" is joined
  // to the symbol's source id as "SU_AB12". Three pages have a parent, A, B and C, and C takes the
  // last path number, path-0003.
  const std::string expected =
      R"j([{"id":"hier-link-0001","kind":"sheet_entry_to_port","parent":{"compiled_sheet_index":3,"graphical_id":"SU_AB12",)j"
      R"j("name":"HB","object_id":"SU_AB12","object_kind":"sheet_entry","sheet_entry_name":"AB12","sheet_index":0,)j"
      R"j("sheet_symbol_id":"SU"},"child":{"compiled_sheet_index":4,"name":"HB","object_ids":["P1"],)j"
      R"j("object_kind":"harness_entry","sheet_index":1},"match_kind":"harness_name","hierarchy_path_id":"path-0003",)j"
      R"j("metadata":{},"channel_index":null,"channel_name":"","repeat_value":null}])j";
  EXPECT_EQ(rows_of(harness_link_design(), "links"), expected);

  project::DesignLimits limits;
  // Eight tests are exactly what the design needs, 3 for A, 3 for B and 2 for C, so a ceiling of 8
  // still passes.
  limits.name_resolution_candidate_tests = 8;
  EXPECT_EQ(rows_of(harness_link_design(), "links", limits), expected);
  // With one less, the eighth test is refused, and the error names the count it would have
  // reached, 8, against the limit 7.
  limits.name_resolution_candidate_tests = 7;
  EXPECT_EQ(rows_of(harness_link_design(), "links", limits),
            error_text(limit_exceeded("schematic_hierarchy", "name_resolution_candidate_tests", 8, 7)));

  struct Case {
    const char* parent_id;
    const char* entry_name;
  };
  // Braces come off only as a pair: "{AB12" and a lone "{" stay whole, while "{}" and a blank both
  // end as the empty name. The link row is written even then, with the object id "SU_".
  for (const Case& c : {Case{"{AB12", "{AB12"}, Case{"{", "{"}, Case{"{}", ""}, Case{" ", ""}}) {
    CompiledDesign design = harness_link_design();
    design.nets[0].items.edit()[0].parent_id = c.parent_id;
    const std::string links = rows_of(design, "links");
    // The closing quote is part of the searched text, so the empty name matches only an empty
    // value and not the start of a longer one.
    EXPECT_NE(links.find(std::string(R"j("sheet_entry_name":")j") + c.entry_name + "\""), std::string::npos) << links;
    EXPECT_NE(links.find(std::string(R"j("object_id":"SU_)j") + c.entry_name + "\""), std::string::npos) << links;
  }
}

TEST(HierarchyLinks, NetsThatCannotBePairedGiveNoRow) {
  struct Case {
    const char* name;
    std::function<void(CompiledDesign&)> change;
  };
  // Every case breaks one condition of the pairing in a fresh copy of the working design. Moving
  // the entry to page A leaves it in the net but off C's parent B, and a second port on C leaves
  // no single port to pair.
  const Case cases[] = {
      {"flat scope", [](auto& d) { d.options.effective_hierarchy_mode = "FLAT"; }},
      {"another scope", [](auto& d) { d.nets[0].scope = "physical_local"; }},
      {"no page of the net in the design", [](auto& d) { d.nets[0].physical_document_ids = {"Z?"}; }},
      {"child without its symbol", [](auto& d) { d.physical_documents[4].parent_sheet_symbol_id = "S?"; }},
      {"two ports on the child", [](auto& d) { d.nets[0].items.push_back(net_item("port", "C", "q")); }},
      {"no entry on the parent", [](auto& d) { d.nets[0].items.edit()[0].physical_document_id = "A"; }},
  };
  for (const Case& c : cases) {
    CompiledDesign design = harness_link_design();
    c.change(design);
    // An exact "[]" also rules out a failed build, because an error would come back as its own
    // text.
    EXPECT_EQ(rows_of(design, "links"), "[]") << c.name;
  }
}

TEST(HierarchyLinks, StoredHierarchyFactsNameTheLink) {
  CompiledDesign design = harness_link_design();
  // Without items the net offers no entry or port to pair, so the names in the row can come only
  // from the stored link.
  design.nets[0].items.clear();
  // Empty and repeated child ids drop out: c1, "", c1, c2 is written as c1, c2. With no child name
  // stored the child takes the net's name HB, and with no match kind stored the link counts as
  // matched by name to a port.
  design.nets[0].hierarchy_link = CompiledNetHierarchyLink{"entry", "", "", {"c1", "", "c1", "c2"}, ""};
  std::string links = rows_of(design, "links");
  EXPECT_NE(links.find(R"j("graphical_id":"SU_entry","name":"entry","object_id":"SU_entry","object_kind":"sheet_entry",)j"
                       R"j("sheet_entry_name":"entry","sheet_index":0,"sheet_symbol_id":"SU"},"child":{"compiled_sheet_index":4,)j"
                       R"j("name":"HB","object_ids":["c1","c2"],"object_kind":"port","sheet_index":1},"match_kind":"name")j"),
            std::string::npos)
      << links;
  // A stored child name replaces the net's name on the child side, and the stored kind
  // "harness_name" turns the child into a harness entry. An empty id list is written as [] and
  // does not suppress the link.
  design.nets[0].hierarchy_link = CompiledNetHierarchyLink{"entry", "", "child", {}, "harness_name"};
  links = rows_of(design, "links");
  EXPECT_NE(links.find(R"j("name":"HB","object_id":"SU_entry","object_kind":"sheet_entry","sheet_entry_name":"entry",)j"
                       R"j("sheet_index":0,"sheet_symbol_id":"SU"},"child":{"compiled_sheet_index":4,"name":"child",)j"
                       R"j("object_ids":[],"object_kind":"harness_entry","sheet_index":1},"match_kind":"harness_name")j"),
            std::string::npos)
      << links;
}

// The harness sheet carries the bundle end HB that the harness link arrives at.
CompiledDesign bundle_design() {
  CompiledDesign design = harness_link_design();
  // The first end differs from the net's name only in case and must be found. The second is
  // spelled exactly like it but is not flagged as a bundle end, so its id "unflagged" must not
  // appear. The repeated and empty member names, and o1 given both as object and as connector,
  // feed the duplicate checks below.
  design.logical_documents[1].harness_bundles = {
      {"hb", {"o1", "o2"}, {"sh"}, {"hc", "o1"}, {"m1", "m2", "m1", ""}, true},
      {"HB", {"unflagged"}, {}, {}, {}, false},
  };
  return design;
}

TEST(HarnessBundleLinks, AHarnessLinkContinuesOnTheBundleEndOfItsChildSheet) {
  // The members m1, m2, m1, "" shrink to m1, m2. The bundle's object_ids joins the parent, child,
  // signal harness and connector ids in that order and keeps the first of equal ones, so o1
  // appears once there although harness_connector_ids still lists it.
  const std::string expected =
      R"j([{"id":"harness-bundle-link-0001","kind":"harness_bundle","topology":"hierarchical","name":"HB",)j"
      R"j("parent":{"compiled_sheet_index":3,"graphical_id":"SU_AB12","name":"HB","object_id":"SU_AB12",)j"
      R"j("object_ids":["SU_AB12"],"object_kind":"sheet_entry","sheet_index":0,"sheet_symbol_id":"SU"},)j"
      R"j("child":{"compiled_sheet_index":4,"name":"hb","object_ids":["o1","o2"],"object_kind":"harness_port","sheet_index":1},)j"
      R"j("bundle":{"child_object_ids":["o1","o2"],"harness_connector_ids":["hc","o1"],"member_names":["m1","m2"],)j"
      R"j("object_ids":["SU_AB12","o1","o2","sh","hc"],"parent_object_ids":["SU_AB12"],"signal_harness_ids":["sh"]},)j"
      R"j("match_kind":"harness_bundle","metadata":{}}])j";
  EXPECT_EQ(rows_of(bundle_design(), "harness_bundle_links"), expected);

  // The same link twice is one continuation.
  CompiledDesign twice = bundle_design();
  // The copied net gives a second link between the same pages with the same entry, which must not
  // add harness-bundle-link-0002.
  twice.nets.push_back(twice.nets[0]);
  EXPECT_EQ(rows_of(twice, "harness_bundle_links"), expected);

  project::DesignLimits limits;
  // The end has two distinct members, so a ceiling of 1 is passed at the second and the error
  // reads 2 against 1.
  limits.total_harness_member_expansions = 1;
  EXPECT_EQ(rows_of(bundle_design(), "harness_bundle_links", limits),
            error_text(limit_exceeded("schematic_hierarchy", "total_harness_member_expansions", 2, 1)));

  // A link matched by name, or whose child sheet has no such end, continues nothing.
  CompiledDesign by_name = bundle_design();
  // An ordinary sheet entry bearing the net's name makes this a match by name. The flagged end is
  // still on the child sheet, so the kind of match alone decides the result.
  by_name.nets[0].items.edit()[0].kind = "sheet_entry";
  by_name.nets[0].items.edit()[0].name = "HB";
  EXPECT_EQ(rows_of(by_name, "harness_bundle_links"), "[]");
  CompiledDesign elsewhere = bundle_design();
  // The ends move to LT, the sheet of the parent page. The copy has to come before the clear, or
  // both sheets would end up without any.
  elsewhere.logical_documents[0].harness_bundles = elsewhere.logical_documents[1].harness_bundles;
  elsewhere.logical_documents[1].harness_bundles.clear();
  EXPECT_EQ(rows_of(elsewhere, "harness_bundle_links"), "[]");
}

TEST(HarnessBundleLinks, FlatDesignsChainEndsOfOneNameByPageOrdinal) {
  CompiledDesign design;
  design.options.hierarchy_mode = design.options.effective_hierarchy_mode = "FLAT";
  design.logical_documents = {sheet("LA", 0), sheet("LB", 1)};
  // "BUS1" and "Bus1" count as one name because case is ignored. The end with the empty name is
  // flagged as well, yet it joins no chain.
  design.logical_documents[0].harness_bundles = {{"BUS1", {"a"}, {}, {}, {}, true}};
  design.logical_documents[1].harness_bundles = {{"Bus1", {"b"}, {}, {}, {}, true}, {"", {"e"}, {}, {}, {}, true}};
  // The second sheet is placed twice, before and after the first.
  design.physical_documents = {page("PA", "LA", 2), page("PB", "LB", 1), page("PB2", "LB", 3)};
  // By ordinal the pages run PB (1), PA (2), PB2 (3), although the design lists PA first. Three
  // ends in a row give two links, each from one page to the next, and each link is named as its
  // parent end spells the name: Bus1 first, then BUS1.
  const std::string expected =
      R"j([{"id":"harness-bundle-link-0001","kind":"harness_bundle","topology":"flat","name":"Bus1",)j"
      R"j("parent":{"compiled_sheet_index":1,"name":"Bus1","object_ids":["b"],"object_kind":"harness_port","sheet_index":1},)j"
      R"j("child":{"compiled_sheet_index":2,"name":"BUS1","object_ids":["a"],"object_kind":"harness_port","sheet_index":0},)j"
      R"j("bundle":{"child_object_ids":["a"],"harness_connector_ids":[],"member_names":[],"object_ids":["b","a"],)j"
      R"j("parent_object_ids":["b"],"signal_harness_ids":[]},"match_kind":"harness_bundle","metadata":{}},)j"
      R"j({"id":"harness-bundle-link-0002","kind":"harness_bundle","topology":"flat","name":"BUS1",)j"
      R"j("parent":{"compiled_sheet_index":2,"name":"BUS1","object_ids":["a"],"object_kind":"harness_port","sheet_index":0},)j"
      R"j("child":{"compiled_sheet_index":3,"name":"Bus1","object_ids":["b"],"object_kind":"harness_port","sheet_index":1},)j"
      R"j("bundle":{"child_object_ids":["b"],"harness_connector_ids":[],"member_names":[],"object_ids":["a","b"],)j"
      R"j("parent_object_ids":["a"],"signal_harness_ids":[]},"match_kind":"harness_bundle","metadata":{}}])j";
  EXPECT_EQ(rows_of(design, "harness_bundle_links"), expected);
  // Every page is tested against every end of the name: 3 pages, 2 ends.
  project::DesignLimits limits;
  limits.name_resolution_candidate_tests = 5;
  EXPECT_EQ(rows_of(design, "harness_bundle_links", limits),
            error_text(limit_exceeded("schematic_hierarchy", "name_resolution_candidate_tests", 6, 5)));
  // The same ends under a hierarchical scope give nothing, since there is no net here whose link
  // they could continue.
  design.options.effective_hierarchy_mode = "HIERARCHICAL";
  EXPECT_EQ(rows_of(design, "harness_bundle_links"), "[]");
}

TEST(HierarchyChannels, IndexTextFollowsTheIndexingOption) {
  struct Case {
    std::int64_t index;
    bool new_indexing;
    const char* text;
  };
  // Which index means "no index" depends on the option: with new indexing it is -1 and 0 is
  // written out, without it 0 is left blank and -1 is written out. An ordinary index such as 3
  // reads the same both ways.
  const Case cases[] = {{3, false, "3"}, {3, true, "3"}, {0, false, ""}, {0, true, "0"}, {-1, true, ""}, {-1, false, "-1"}};
  for (const Case& c : cases) {
    CompiledDesign design;
    design.options.new_indexing_of_sheet_symbols = c.new_indexing;
    design.logical_documents = {sheet("LT", 0), sheet("LC", 1)};
    // Two pages of LC hang under one parent, so the result has a second channel row, and its start
    // closes the expected text below.
    design.physical_documents = {page("PT", "LT", 0), page("PC", "LC", 1, "PT"), page("PD", "LC", 2, "PT")};
    for (std::size_t i : {1u, 2u}) {
      design.physical_documents[i].parent_sheet_symbol_id = "S?";  // a symbol the design lacks
      design.physical_documents[i].channel_index = c.index;
      // The pages carry a repeat value, yet the row is expected to hold null, as no repeated
      // symbol can be found for them.
      design.physical_documents[i].repeat_value = 7;
    }
    const std::string channels = rows_of(design, "channels");
    // instance_index is the stored number in every case, even when the channel_index text beside
    // it is blank.
    EXPECT_NE(channels.find(std::string(R"j({"id":"channel-0001","sheet_symbol_id":"S?","parent_sheet_index":0,)j"
                                        R"j("child_sheet_index":1,"compiled_child_sheet_index":1,"instance_index":)j") +
                            std::to_string(c.index) +
                            R"j(,"channel_name":"","hierarchy_path_id":"path-0001","channel_alpha":"","channel_index":")j" +
                            c.text + R"j(","channel_prefix":"","repeat_entry_ports":[],"repeat_value":null},)j"
                                     R"j({"id":"channel-0002")j"),
              std::string::npos)
        << channels;
  }
}

// A channel's prefix and alpha are the page's own texts, written as they are stored.
TEST(HierarchyChannels, CarryThePagesPrefixAndAlpha) {
  CompiledDesign design;
  design.logical_documents = {sheet("LT", 0), sheet("LC", 1)};
  design.physical_documents = {page("PT", "LT", 0), page("PC", "LC", 1, "PT")};
  design.physical_documents[1].parent_sheet_symbol_id = "S?";
  // An index other than 0 and -1 gives the text "2" under either indexing option.
  design.physical_documents[1].channel_index = 2;
  design.physical_documents[1].channel_prefix = std::string(40, 'P');  // longer than any short-string buffer
  design.physical_documents[1].channel_alpha = "B";
  const std::string channels = rows_of(design, "channels");
  // The quote and comma after the prefix prove that it ends after 40 characters, neither cut short
  // nor run on.
  EXPECT_NE(channels.find(R"j("channel_alpha":"B","channel_index":"2","channel_prefix":")j" + std::string(40, 'P') +
                          R"j(",)j"),
            std::string::npos)
      << channels;
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
