/*
 * Builds small compiled designs by hand, turns each into its written hierarchy document and
 * compares the result with literal JSON, or with the text of the expected refusal. One shared
 * design, a top sheet that places a channel sheet twice and also has a symbol with no sheet,
 * serves both the full-document check and the refusal cases, which change one aspect of a fresh
 * copy. Its ids, ordinals and names are therefore tied to the literals and limit numbers further
 * down, and a change to it has to be carried through to them. The remaining tests cover the
 * smallest document and a chain of nested sheets.
 */
#include "design/internal/compiled_design/hierarchy_parts/schematic_hierarchy.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "design/internal/compiled_design/hierarchy_parts/hierarchy_test_support.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {
namespace {



// Both scopes default to hierarchical because link and unresolved rows are only made when the
// effective scope is exactly that word. The two are separate arguments since the document writes
// each of them.
CompiledDesign empty_design(std::string requested = "HIERARCHICAL", std::string effective = "HIERARCHICAL") {
  CompiledDesign design;
  design.options.hierarchy_mode = std::move(requested);
  design.options.effective_hierarchy_mode = std::move(effective);
  return design;
}

// A top sheet (ordinal 2) placing a channel sheet (ordinal 1) twice through REPEAT(CH,1,2),
// and a second symbol whose sheet is missing. The child sheet has a port DATA and a port CLK that
// cannot be matched; one inter-sheet net joins the entry "data" with DATA on the first channel.
CompiledDesign repeated_channel_design() {
  CompiledDesign design = empty_design();
  design.options.new_indexing_of_sheet_symbols = false;
  // The top sheet comes first here but has the higher ordinal, so the expected document, which
  // lists Chan.SchDoc before Top.SchDoc, shows that sheets are sorted by ordinal and not kept in
  // input order. Sheet indexes in the document are these ordinals, not positions in the vector.
  design.logical_documents = {sheet("LT", 2, "Top.SchDoc"), sheet("LC", 1, "Chan.SchDoc")};
  design.logical_documents[0].is_top_level_candidate = true;
  design.logical_documents[1].ports = {{"DATA", true}, {"CLK", false}};

  CompiledSheetSymbolRow channels;
  channels.id = "SS1";
  channels.logical_document_id = "LT";
  // The source object id is what the document uses as the symbol's id and as the prefix of its
  // entries' graphical ids, giving UIDS1_data. The second symbol sets none, and its row falls back
  // to SS2.
  channels.source_object_id = "UIDS1";
  channels.designator = "REPEAT(CH,1,2)";
  channels.child_filename = "Chan.SchDoc";
  channels.child_logical_document_id = "LC";
  channels.child_physical_document_ids = {"PC1", "PC2"};
  channels.is_repeat = true;
  // The inclusive range 1 to 2 is written as the values [1,2]. Those two members are also what the
  // repeat_members_per_symbol case counts against its ceiling of 1.
  channels.repeat_start = 1;
  channels.repeat_end = 2;
  channels.repeat_prefix = "CH";
  // Each entry takes a different route through the unresolved check: data is joined by the net
  // below, REPEAT( clk ) is reduced to the port name clk with its inner spaces dropped, and bus
  // has a harness type. Only the second yields an unresolved row, and just one, for the page with
  // ordinal 1, although the symbol places two pages.
  channels.entries = {{"E1", "data", "", true}, {"E2", "REPEAT( clk )", "", true}, {"E3", "bus", "Bus", true}};
  CompiledSheetSymbolRow missing;
  missing.id = "SS2";
  missing.logical_document_id = "LT";
  missing.designator = "U_Gone";
  missing.child_filename = "Gone.SchDoc";
  // No child sheet is set, only candidates, so the symbol is reported as a missing child sheet. LX
  // names no sheet of the design and is dropped, while LC gives the single child sheet index 1.
  missing.child_candidate_logical_document_ids = {"LX", "LC"};
  design.sheet_symbols = {channels, missing};

  // These ordinals are the compiled sheet indexes and are numbered apart from the logical ones:
  // the top sheet is 2 as a sheet but 0 as a page. The link's parent end shows both, with
  // sheet_index 2 and compiled_sheet_index 0.
  design.physical_documents = {page("PT", "LT", 0), page("PC1", "LC", 1, "PT", "SS1"),
                               page("PC2", "LC", 2, "PT", "SS1")};
  // The number serves as vector position, channel index and repeat value at once, which works only
  // while PC1 and PC2 stay at positions 1 and 2 of the page list.
  for (int i : {1, 2}) {
    CompiledPhysicalDocumentRow& page = design.physical_documents[static_cast<std::size_t>(i)];
    page.room_name = "CH" + std::to_string(i);
    page.channel_index = i;
    page.repeat_value = i;
    CompiledPhysicalSheetSymbolRow placement;
    placement.logical_sheet_symbol_id = "SS1";
    placement.physical_designator = page.room_name;
    placement.child_physical_document_id = page.id;
    // The placement row ties a page to the symbol that placed it and supplies the level's
    // designator, so the levels read CH1 and CH2 instead of the symbol's own REPEAT(CH,1,2).
    design.physical_sheet_symbols.push_back(placement);
  }

  CompiledNetRow link;
  link.id = "N1";
  link.name = "DATA";
  link.scope = "inter_sheet_link";
  link.physical_document_ids = {"PT", "PC1"};
  // The names differ in case, yet the expected link has match_kind "name". The entry item is given
  // no object id, so the parent end is identified as UIDS1_data, while the port end keeps PORT1.
  link.items = {net_item("sheet_entry", "PT", "data"), net_item("port", "PC1", "DATA", "PORT1")};
  design.nets = {link};
  return design;
}

TEST(SchematicHierarchy, EmptyDesignIsTheTenMembersWithinItsExactSize) {
  const std::string expected =
      R"j({"schema":"norvex_tembly.schematic_hierarchy.a1","requested_scope":"HIERARCHICAL",)j"
      R"j("effective_scope":"HIERARCHICAL","documents":[],"sheet_symbols":[],"hierarchy_paths":[],"channels":[],)j"
      R"j("links":[],"harness_bundle_links":[],"unresolved":[]})j";
  // The fixed text takes 213 bytes and each 12-letter scope is written once, so 213 + 24 = 237.
  // The limits below are built on that number, hence an assertion that stops the test if the
  // literal changes.
  ASSERT_EQ(expected.size(), 213u + 2 * std::string_view("HIERARCHICAL").size());
  project::DesignLimits limits;
  // A ceiling equal to the size is accepted and one byte less is refused, with the full 237
  // reported as the actual value.
  limits.json_output_bytes = 237;
  EXPECT_EQ(hierarchy_text(empty_design(), limits), expected);
  limits.json_output_bytes = 236;
  EXPECT_EQ(hierarchy_text(empty_design(), limits),
            error_text(limit_exceeded("schematic_hierarchy", "json_output_bytes", 237, 236)));
  // Resetting the limits lifts the byte ceiling of 236, which would otherwise still refuse this
  // design.
  limits = {};
  // The empty document nests only two deep, an object holding arrays, yet a depth of 6 is
  // reported. The depth checked is thus not measured from the rows that are present.
  limits.json_recursion_depth = 5;
  EXPECT_EQ(hierarchy_text(empty_design(), limits),
            error_text(limit_exceeded("schematic_hierarchy", "json_recursion_depth", 6, 5)));
}

TEST(SchematicHierarchy, DescribesSheetsPlacementsPathsChannelsLinksAndWhatStayedUnresolved) {
  const std::string text = hierarchy_text(repeated_channel_design());
  const std::string expected =
      R"j({"schema":"norvex_tembly.schematic_hierarchy.a1","requested_scope":"HIERARCHICAL","effective_scope":"HIERARCHICAL",)j"
      // Sheets by ordinal.
      R"j("documents":[)j"
      R"j({"sheet_index":1,"filename":"Chan.SchDoc","path":"/p/Chan.SchDoc","is_top_level":false,"metadata":{}},)j"
      R"j({"sheet_index":2,"filename":"Top.SchDoc","path":"/p/Top.SchDoc","is_top_level":true,"metadata":{}}],)j"
      // Symbols in design order; the missing sheet's candidates still name the sheets the design has.
      R"j("sheet_symbols":[)j"
      R"j({"id":"UIDS1","parent_sheet_index":2,"designator":"REPEAT(CH,1,2)","child_filename":"Chan.SchDoc",)j"
      R"j("child_sheet_indices":[1],"repeat":{"base_designator":"CH","is_repeated":true,"syntax":"REPEAT(CH,1,2)",)j"
      R"j("values":[1,2]},"entries":[)j"
      R"j({"graphical_id":"UIDS1_data","harness_type":"","id":"E1","metadata":{},"name":"data"},)j"
      R"j({"graphical_id":"UIDS1_REPEAT( clk )","harness_type":"","id":"E2","metadata":{},"name":"REPEAT( clk )"},)j"
      R"j({"graphical_id":"UIDS1_bus","harness_type":"Bus","id":"E3","metadata":{},"name":"bus"}],"metadata":{}},)j"
      R"j({"id":"SS2","parent_sheet_index":2,"designator":"U_Gone","child_filename":"Gone.SchDoc",)j"
      R"j("child_sheet_indices":[1],"repeat":{"base_designator":"","is_repeated":false,"syntax":"","values":[]},)j"
      R"j("entries":[],"metadata":{}}],)j"
      // One path per placed instance; the root has none.
      R"j("hierarchy_paths":[)j"
      R"j({"id":"path-0001","levels":[{"channel_index":1,"channel_name":"CH1","child_filename":"Chan.SchDoc",)j"
      R"j("designator":"CH1","repeat_value":1,"sheet_symbol_uid":"UIDS1"}],"path":"CH1","unique_id_path":"/PC1"},)j"
      R"j({"id":"path-0002","levels":[{"channel_index":2,"channel_name":"CH2","child_filename":"Chan.SchDoc",)j"
      R"j("designator":"CH2","repeat_value":2,"sheet_symbol_uid":"UIDS1"}],"path":"CH2","unique_id_path":"/PC2"}],)j"
      R"j("channels":[)j"
      R"j({"id":"channel-0001","sheet_symbol_id":"UIDS1","parent_sheet_index":2,"child_sheet_index":1,)j"
      R"j("compiled_child_sheet_index":1,"instance_index":1,"channel_name":"CH1","hierarchy_path_id":"path-0001",)j"
      R"j("channel_alpha":"","channel_index":"1","channel_prefix":"","repeat_entry_ports":[],"repeat_value":1},)j"
      R"j({"id":"channel-0002","sheet_symbol_id":"UIDS1","parent_sheet_index":2,"child_sheet_index":1,)j"
      R"j("compiled_child_sheet_index":2,"instance_index":2,"channel_name":"CH2","hierarchy_path_id":"path-0002",)j"
      R"j("channel_alpha":"","channel_index":"2","channel_prefix":"","repeat_entry_ports":[],"repeat_value":2}],)j"
      R"j("links":[{"id":"hier-link-0001","kind":"sheet_entry_to_port",)j"
      R"j("parent":{"compiled_sheet_index":0,"graphical_id":"UIDS1_data","name":"data","object_id":"UIDS1_data",)j"
      R"j("object_kind":"sheet_entry","sheet_entry_name":"data","sheet_index":2,"sheet_symbol_id":"UIDS1"},)j"
      R"j("child":{"compiled_sheet_index":1,"name":"DATA","object_ids":["PORT1"],"object_kind":"port","sheet_index":1},)j"
      R"j("match_kind":"name","hierarchy_path_id":"path-0001","metadata":{},"channel_index":1,"channel_name":"CH1",)j"
      R"j("repeat_value":1}],)j"
      R"j("harness_bundle_links":[],)j"
      // The repeated entry stands for the port clk, which cannot be matched; the harness entry is
      // never checked and the linked entry is resolved.
      R"j("unresolved":[)j"
      R"j({"child_compiled_sheet_index":1,"child_sheet_index":1,"entry_name":"REPEAT( clk )","kind":"unmatched_child_port",)j"
      R"j("parent_compiled_sheet_index":2,"parent_sheet_index":2,"port_name":"clk","sheet_symbol_id":"UIDS1"},)j"
      R"j({"child_filename":"Gone.SchDoc","kind":"missing_child_sheet","parent_compiled_sheet_index":2,)j"
      R"j("parent_sheet_index":2,"sheet_symbol_id":"SS2"}]})j";
  // The whole text is compared, so member order, row order and the members left out count as much
  // as the values.
  EXPECT_EQ(text, expected);

  // The size counted row by row is the size of the finished text.
  project::DesignLimits limits;
  // The exact size must pass and one byte less must fail while naming the full size. Together the
  // two checks catch a count that is off by a single byte in either direction, for every kind of
  // row this design produces.
  limits.json_output_bytes = expected.size();
  EXPECT_EQ(hierarchy_text(repeated_channel_design(), limits), expected);
  limits.json_output_bytes = expected.size() - 1;
  EXPECT_EQ(hierarchy_text(repeated_channel_design(), limits),
            error_text(limit_exceeded("schematic_hierarchy", "json_output_bytes", expected.size(), expected.size() - 1)));

  // Outside hierarchical scopes nothing is linked and nothing is unresolved.
  for (const char* mode : {"FLAT", "GLOBAL", "AUTOMATIC", "hierarchical"}) {
    // The net and the symbol without a sheet are still in the design, so the empty lists come from
    // the scope alone. The lowercase spelling is among the modes because the scope is compared
    // with case.
    CompiledDesign flat = repeated_channel_design();
    // Only the effective scope changes while the requested one stays HIERARCHICAL, which shows
    // that the effective one decides.
    flat.options.effective_hierarchy_mode = mode;
    const std::string flat_text = hierarchy_text(flat);
    // The searched text includes the closing brackets, so it matches only when all three lists are
    // empty at the end of the document.
    EXPECT_NE(flat_text.find(R"j("links":[],"harness_bundle_links":[],"unresolved":[]})j"), std::string::npos) << mode;
  }
}

TEST(SchematicHierarchy, RefusesBrokenAndOversizedDesigns) {
  // A case may alter the design, the limits or both, and names the one refusal that must follow.
  struct Case {
    std::function<void(CompiledDesign&, project::DesignLimits&)> change;
    DesignError error;
  };
  const auto invariant = [](const char* reason) { return invariant_failed("schematic_hierarchy", reason); };
  const auto limit = [](const char* resource, std::uint64_t actual, std::uint64_t ceiling) {
    return limit_exceeded("schematic_hierarchy", resource, actual, ceiling);
  };
  // A duplicated id also leaves other rows pointing at an id that is gone, such as LC once that
  // sheet is renamed LT; the duplicate is what must be reported. The cycles come in two forms: PT
  // under PC1, which is itself under PT, and PC1 as its own parent. In the limit cases the actual
  // value is the first one past the ceiling.
  const Case cases[] = {
      {[](auto& d, auto&) { d.logical_documents[1].id = "LT"; }, invariant("duplicate logical_document_index identity")},
      {[](auto& d, auto&) { d.physical_documents[2].id = "PC1"; },
       invariant("duplicate physical_document_index identity")},
      {[](auto& d, auto&) { d.sheet_symbols[1].id = "SS1"; }, invariant("duplicate sheet_symbol_index identity")},
      {[](auto& d, auto&) { d.physical_documents[2].ordinal = 1; }, invariant("duplicate physical document ordinal")},
      {[](auto& d, auto&) { d.physical_documents[0].parent_id = "PC1"; }, invariant("physical hierarchy contains a cycle")},
      {[](auto& d, auto&) { d.physical_documents[1].parent_id = "PC1"; }, invariant("physical hierarchy contains a cycle")},
      {[](auto& d, auto&) { d.physical_documents[1].parent_id = "P?"; }, invariant("physical hierarchy parent is missing")},
      {[](auto&, auto& l) { l.hierarchy_depth = 0; }, limit("hierarchy_depth", 1, 0)},
      {[](auto&, auto& l) { l.physical_documents = 2; }, limit("physical_documents", 3, 2)},
      {[](auto&, auto& l) { l.total_channel_expansions = 1; }, limit("total_channel_expansions", 2, 1)},
      {[](auto&, auto& l) { l.repeat_members_per_symbol = 1; }, limit("repeat_members_per_symbol", 2, 1)},
      {[](auto&, auto& l) { l.net_items = 1; }, limit("net_items", 2, 1)},
      // The two child sheet indexes and the two path levels are the cross references.
      {[](auto&, auto& l) { l.total_cross_references = 3; }, limit("total_cross_references", 4, 3)},
      {[](auto&, auto& l) { l.diagnostics = 1; }, limit("diagnostics", 2, 1)},
      {[](auto&, auto& l) { l.generated_string_bytes = 13; }, limit("generated_string_bytes", 14, 13)},
      {[](auto& d, auto& l) {
         // The bundle sits on the channel sheet and has two members, a and b, one more than the
         // ceiling set next.
         d.logical_documents[1].harness_bundles.push_back({"B", {}, {}, {}, {"a", "b"}, true});
         l.harness_members_per_bundle = 1;
       },
       limit("harness_members_per_bundle", 2, 1)},
      {[](auto& d, auto& l) {
         d.logical_documents[1].harness_bundles.push_back({"B", {}, {}, {}, {}, true});
         // The refusal names harness_bundle_endpoints, not the limit's own field name. The bundle
         // is declared once on the logical sheet but counts once per page placed from it, which
         // makes 2.
         l.bundle_entries = 1;  // one flagged end on each of the two channel instances
       },
       limit("harness_bundle_endpoints", 2, 1)},
  };
  for (const Case& c : cases) {
    // Design and limits are made anew for each case, so no change carries over and the refusal can
    // come only from that case's own change.
    CompiledDesign design = repeated_channel_design();
    project::DesignLimits limits;
    c.change(design, limits);
    EXPECT_EQ(hierarchy_text(design, limits), error_text(c.error));
  }
  // A child sheet placed by two physical symbols keeps its later placement.
  CompiledDesign replaced = repeated_channel_design();
  // The copy places PC1 a second time. Unlike a repeated id this is no refusal: the row that comes
  // later in the list supplies the designator.
  replaced.physical_sheet_symbols.push_back(replaced.physical_sheet_symbols[0]);
  replaced.physical_sheet_symbols.back().physical_designator = "LATER";
  // Without a room name the level has no channel_name member, and the path text shows the
  // designator LATER.
  replaced.physical_documents[1].room_name.clear();
  EXPECT_NE(hierarchy_text(replaced).find(R"j({"channel_index":1,"child_filename":"Chan.SchDoc","designator":"LATER","repeat_value":1,)j"
                                       R"j("sheet_symbol_uid":"UIDS1"}],"path":"LATER")j"), std::string::npos);
}

TEST(SchematicHierarchy, PathsRunFromTheTopAndNameEachLevel) {
  // Top > A (a plain placement) > B (placed through a symbol whose designator is empty).
  CompiledDesign design = empty_design();
  design.logical_documents = {sheet("LT", 0, "Top.SchDoc"), sheet("LA", 1, "A.SchDoc"), sheet("LB", 2, "B.SchDoc")};
  CompiledSheetSymbolRow to_a;
  to_a.id = "SA";
  to_a.logical_document_id = "LT";
  to_a.designator = "U_A";
  to_a.child_filename = "A.SchDoc";
  to_a.child_logical_document_id = "LA";
  // The copy starts with every field of the first symbol, so each one that must differ is set
  // again below. Neither symbol has a source object id, and the levels then carry an empty
  // sheet_symbol_uid instead of falling back to the symbol's id.
  CompiledSheetSymbolRow to_b = to_a;
  to_b.id = "SB";
  to_b.logical_document_id = "LA";
  // With no designator the level omits that member and the path names the child file instead,
  // giving "U_A > B.SchDoc".
  to_b.designator = "";
  to_b.child_filename = "B.SchDoc";
  to_b.child_logical_document_id = "LB";
  design.sheet_symbols = {to_a, to_b};
  // Pages are listed deepest first to show that input order does not matter: A, with ordinal 1,
  // gets path-0001 and B path-0002, and each path's levels still run from the top down. There are
  // no physical placement rows here, so U_A comes from the symbol itself.
  design.physical_documents = {page("PB", "LB", 2, "PA", "SB"), page("PA", "LA", 1, "PT", "SA"),
                               page("PT", "LT", 0)};
  const std::string text = hierarchy_text(design);
  EXPECT_NE(text.find(R"j("hierarchy_paths":[{"id":"path-0001","levels":[{"child_filename":"A.SchDoc",)j"
                      R"j("designator":"U_A","sheet_symbol_uid":""}],"path":"U_A","unique_id_path":"/PA"},)j"
                      R"j({"id":"path-0002","levels":[{"child_filename":"A.SchDoc","designator":"U_A","sheet_symbol_uid":""},)j"
                      R"j({"child_filename":"B.SchDoc","sheet_symbol_uid":""}],"path":"U_A > B.SchDoc","unique_id_path":"/PB"}],)j"),
            std::string::npos)
      << text;
  project::DesignLimits limits;
  // Depth counts placements below the root: A is at 1 and B at 2, so a ceiling of 1 is first
  // exceeded by B.
  limits.hierarchy_depth = 1;
  EXPECT_EQ(hierarchy_text(design, limits), error_text(limit_exceeded("schematic_hierarchy", "hierarchy_depth", 2, 1)));
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
