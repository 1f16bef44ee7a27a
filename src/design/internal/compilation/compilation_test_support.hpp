/*
 * Builds one compilation value by hand, whose rows refer to each other by string ids and by source
 * record keys, and gives tests mutable access to its parts. A test takes a fresh value from
 * small_compilation, changes it through the accessors and passes it on; no state is shared between
 * calls. The accessors read the first definition and dereference its schematic and source
 * unchecked, so both must still be set when they are called.
 */
#pragma once

// A small compilation for tests: one design definition "design" with a part U1 (terminal T1 on
// net N1), a top page PG1 and a child page PG2 placed by a sheet symbol on PG1, the part's body
// B1 and pin contact K1, a sheet entry K2 on PG1 linked to the child's port K3, the island L1 of
// N1 holding K1 and K2, and a design source binding the part's component and pin records.

#include <string>
#include <utility>

#include "design/compilation.hpp"

namespace norvex::design::internal::compilation::testing {

namespace cjo = json_output;

// The default document is the top page's, so a key for a record on the child page must name
// "b.SchDoc" itself.
inline cjo::SchematicSourceKey record_key(cjo::SchematicObjectKind kind, std::string uid,
                                          std::string document = "a.SchDoc") {
  return cjo::SchematicSourceKey{std::move(document), cjo::PersistedUidLocator{std::nullopt, kind, std::move(uid)}};
}

// Evidence with no record key still has to carry its document and a reason, so both are filled.
inline cjo::ObservedUnavailable unavailable_evidence(std::string document, cjo::SchematicObjectKind kind) {
  cjo::ObservedUnavailable e;
  e.document_path = std::move(document);
  e.record_kind = kind;
  e.reason = "retained source selector unavailable";
  return e;
}

inline CompilationC0 small_compilation() {
  using K = cjo::SchematicObjectKind;
  cjo::CompilationDefinition d;
  d.id = "design";
  cjo::KnownComponent part;
  part.base.designator = "U1";
  part.base.parameters = cjo::StringMap::from_entries({{"Value", "10k"}});
  d.instances = {{"U1", std::nullopt, part}};
  d.terminals = {{"T1", "U1", cjo::CompilationPin{"1", "A", "Passive"}}};
  d.nets = {{"N1", "NET1", {cjo::StructuralTerminalMember{"T1"}},
             cjo::CompilationNetNaming{true, {"ALIAS"}, std::nullopt, std::nullopt, cjo::UnavailableNamingOrigin{"none"}}}};
  d.project = cjo::CompilationProject{"Amp", "x/Amp.PrjPcb", {}};
  d.variants = {{"Base", {}, {}, {{std::nullopt, "base only"}}}};
  cjo::CompilationDesignSource source;
  source.entry_path = "x/Amp.PrjPcb";
  source.compile_context = cjo::UnavailableCompileContext{"not read"};
  // These keys equal the exact evidence of B1 and K1 below, and "PD1" is the top page's
  // physical_document_key; change a uid or document in both places.
  source.source_bindings = {{record_key(K::Component, "C1"), "PD1", {cjo::LocalInstanceTarget{"U1"}}, {}},
                            {record_key(K::Pin, "P1"), "PD1", {cjo::LocalTerminalTarget{"T1"}}, {}}};
  d.source = std::variant<cjo::CompilationDesignSource, cjo::SystemSource>(std::move(source));
  cjo::CompilationSchematic s;
  cjo::SchematicPage top;
  top.id = "PG1";
  top.document_path = "a.SchDoc";
  top.physical_document_key = "PD1";
  top.native = cjo::NativePageAttributes{};
  // Copied before any parent is set, so the top page stays without one.
  cjo::SchematicPage child = top;
  child.id = "PG2";
  child.document_path = "b.SchDoc";
  child.physical_document_key = "PD2";
  // The sheet symbol's key takes the default document because the symbol is drawn on the parent
  // page, not on the child.
  child.parent = cjo::PageParent{"PG1", cjo::ObservedExact{record_key(K::SheetSymbol, "SS1")}};
  s.pages = {top, child};
  s.bodies = {{"B1", "PG1", cjo::ObservedExact{record_key(K::Component, "C1")}, cjo::ExactInstance{"U1"}, 1, 0, {}}};
  s.contacts = {
      {"K1", "PG1", cjo::ObservedExact{record_key(K::Pin, "P1")}, "B1", cjo::ContactRole::ComponentPin, "A", "1",
       cjo::ExactTerminal{"T1"}},
      {"K2", "PG1", unavailable_evidence("a.SchDoc", K::SheetEntry), std::nullopt, cjo::ContactRole::SheetEntry, "IN", "",
       cjo::NotApplicable{"source interface is not a physical component terminal"}},
      {"K3", "PG2", unavailable_evidence("b.SchDoc", K::Port), std::nullopt, cjo::ContactRole::Port, "IN", "",
       cjo::NotApplicable{"source interface is not a physical component terminal"}}};
  // K3 is left out because it lies on PG2; only the hierarchy link ties it to this island.
  s.local_islands = {{"L1", "PG1", "NET1", "NET1", {}, {"K1", "K2"}, cjo::ExactNet{"N1"}}};
  s.hierarchy_links = {{"K2", "K3"}};
  d.schematic = std::move(s);
  d.boards = {cjo::UnavailableBoard{"x/b.PcbDoc", "not supplied"}};
  d.issues = {cjo::CoverageIssue{cjo::CoverageArea::Schematic, "partial"}};
  CompilationC0 c;
  c.root_definition_ref = "design";
  c.definitions = {std::move(d)};
  // The empty instance path resolves to the root definition, where PG1 is found; as that
  // definition has a design source, the derived query issue gets page_ref "PD1".
  c.issues = {{cjo::SourceOccurrence{{}, record_key(K::Pin, "P1")}, std::nullopt, "PG1", "pin issue"}};
  return c;
}

inline cjo::CompilationDefinition& design_definition(CompilationC0& c) { return c.definitions[0]; }
inline cjo::CompilationSchematic& realized(CompilationC0& c) { return *c.definitions[0].schematic; }
// std::get throws if a test has replaced the source with a SystemSource.
inline cjo::CompilationDesignSource& compilation_source(CompilationC0& c) {
  return std::get<cjo::CompilationDesignSource>(*c.definitions[0].source);
}

}  // namespace norvex::design::internal::compilation::testing
