/*
 * Small builders fill single compile rows with fixed values, and placed_twice joins them with
 * component bodies and source views into one ProjectionFixture, whose input() passes the whole set
 * to the projection. The rows refer to each other by literal ids, so document ids, component uids
 * and element ids have to agree across nets, bodies and sources. Changing one of them in a single
 * place breaks the look-ups that join them.
 */
#pragma once

// Test and benchmark helpers: a hand-built finished compile for the graph projection. A top
// sheet places one child sheet twice (symbols SYM1 and SYM2); the top page holds R1 and the two
// sheet entries "IO" of the symbols on one net, each child page holds R2 and a port "IO".

#include <string>
#include <vector>

#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/model.hpp"

namespace norvex::design::internal::compiled_graph::projection::testing {

using namespace compiled_design;

inline CompiledPhysicalDocumentRow physical_document(std::string id, std::string logical, std::string file,
                                                     std::int64_t ordinal) {
  CompiledPhysicalDocumentRow d;
  d.id = std::move(id);
  d.logical_document_id = std::move(logical);
  // Copied here because the next line moves from file; in the other order source_path would get
  // moved-from text.
  d.source_path = file;
  d.file_name = std::move(file);
  d.ordinal = ordinal;
  d.room_name = "R";
  d.physical_room_name = "PR";
  return d;
}

inline CompiledPhysicalSheetSymbolRow placement(std::string id, std::string owner, std::string source, std::string designator,
                                                std::string child) {
  CompiledPhysicalSheetSymbolRow s;
  s.id = std::move(id);
  s.owner_physical_document_id = std::move(owner);
  s.source_object_id = std::move(source);
  // Assigned right to left: the physical designator takes the text and the logical one copies it,
  // so both are equal.
  s.logical_designator = s.physical_designator = std::move(designator);
  s.child_physical_document_id = std::move(child);
  return s;
}

inline CompiledNetTerminal pin_terminal(std::string id, std::string component_uid, std::string pin) {
  CompiledNetTerminal t;
  t.id = std::move(id);
  t.designator = "R";
  // The pin text also becomes the pin name and pin_uid stays unset, so a source pin is matched by
  // designator and name together, here "1" and "1".
  t.pin = pin;
  t.pin_name = std::move(pin);
  t.pin_type = "PASSIVE";
  t.component_uid = std::move(component_uid);
  return t;
}

inline CompiledNetEndpoint endpoint(std::string role, std::string object, std::string name) {
  CompiledNetEndpoint e;
  // Built before object is moved from. "SYM1_E1" gives "E.SYM1_E1"; the two child ports both give
  // "E.PORT1".
  e.id = "E." + object;
  e.role = std::move(role);
  e.object_id = std::move(object);
  e.name = std::move(name);
  return e;
}

inline CompiledNetRow local_net(std::string id, std::string page, std::vector<CompiledNetTerminal> terminals,
                                std::vector<CompiledNetEndpoint> endpoints) {
  CompiledNetRow n;
  n.id = std::move(id);
  n.name = "N";
  n.scope = "physical_local";
  n.physical_document_ids = {std::move(page)};
  n.terminals = std::move(terminals);
  n.endpoints = std::move(endpoints);
  return n;
}

struct ProjectionFixture {
  CompiledDesign design;
  std::vector<ComponentBody> bodies;
  std::vector<ProjectionSourceView> sources;
  project::DesignLimits limits;

  // Built from the members at each call, so a test can alter the fixture first.
  GraphProjectionInput input() const { return {std::nullopt, design, bodies, sources, 0, limits, nullptr}; }
};

inline SourceComponent source_component(std::string uid, std::string drawing_element) {
  SourceComponent c;
  c.uid = uid;
  // The pin names no owner part, so it matches a body whatever its part number. For "UIDR1" the
  // derived texts are "PUIDR1" and "PINUIDR1".
  c.pins = {SourcePin{"1", "1", std::nullopt, "P" + uid, "PIN" + uid}};
  OwnedDrawingRecord line;
  line.drawing_class = DrawingClass::Drawable;
  line.element_id = std::move(drawing_element);
  c.owned_records = {line};
  return c;
}

inline ProjectionFixture placed_twice() {
  ProjectionFixture f;
  CompiledDesign& d = f.design;
  d.logical_documents = {{.id = "L0", .source_path = "Top.SchDoc", .file_name = "Top.SchDoc", .ordinal = 0},
                         {.id = "L1", .source_path = "Child.SchDoc", .file_name = "Child.SchDoc", .ordinal = 1}};
  d.physical_documents = {physical_document("D0", "L0", "Top.SchDoc", 0), physical_document("D1", "L1", "Child.SchDoc", 1),
                          physical_document("D2", "L1", "Child.SchDoc", 2)};
  d.physical_documents[0].physical_instance_path = "Top";
  d.physical_documents[0].sheet_number = "1";
  // S2 is listed before S1, against the order of their child documents D1 and D2.
  d.physical_sheet_symbols = {placement("S2", "D0", "SYM2", "B", "D2"), placement("S1", "D0", "SYM1", "A", "D1")};
  // The entry names differ in case, "IO" and "io", while both child ports are "IO".
  d.nets = {local_net("N0", "D0", {pin_terminal("T.R1.1", "UIDR1", "1")},
                      {endpoint("sheet_entry", "SYM1_E1", "IO"), endpoint("sheet_entry", "SYM2_E1", "io")}),
            local_net("N1", "D1", {pin_terminal("T.R2.1", "UIDR2", "1")}, {endpoint("port", "PORT1", "IO")}),
            local_net("N2", "D2", {pin_terminal("T.R2.1b", "UIDR2", "1")}, {endpoint("port", "PORT1", "IO")})};
  // R2 has one body per child page; both share L1 and UIDR2, so they lead to the same source
  // component.
  f.bodies = {{"B.R1", "L0", "D0", "UIDR1", "R1", "R1", "R1", 1, 0},
              {"B.R2a", "L1", "D1", "UIDR2", "R2", "R2A", "R2A", 0, 0},
              {"B.R2b", "L1", "D2", "UIDR2", "R2", "R2B", "R2B", 0, 0}};
  // One view per logical document, in the order L0, L1: D1 and D2 share the second.
  f.sources.resize(2);
  f.sources[0].components = {source_component("UIDR1", "GR1")};
  f.sources[0].sheet_symbols = {{"SYM1", {"SYM1_E1"}}, {"SYM2", {"SYM2_E1"}}};
  f.sources[1].components = {source_component("UIDR2", "GR2")};
  return f;
}

}  // namespace norvex::design::internal::compiled_graph::projection::testing
