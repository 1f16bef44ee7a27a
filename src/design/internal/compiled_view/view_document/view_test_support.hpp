#pragma once

// A small compiled view for tests: a design "root" with a leaf part U1 (terminal T1) and a sheet
// S1 placing "child", whose one net C1 holds its terminal CT1; the root net N1 holds T1 and the
// child's C1. The root has a design source with one page, one authored Name field of a port on
// N1 and one source binding of the part's component record. The system view places that board
// as module M of a system definition.

#include <cstdint>
#include <string>
#include <vector>
#include <utility>

#include "design/internal/compiled_view/view_document/compiled_view_c0_writer.hpp"
#include "design/json_documents.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compilation::testing {

namespace jo = json_output;

inline jo::SchematicSourceKey uid_key(jo::SchematicObjectKind kind, std::string uid, std::string document = "a.SchDoc") {
  return jo::SchematicSourceKey{std::move(document), jo::PersistedUidLocator{std::nullopt, kind, std::move(uid)}};
}

inline CompiledViewC0 small_view() {
  CompiledViewC0 v;
  v.root_definition_ref = "root";
  jo::CompiledDefinition root;
  root.id = "root";
  root.instances = {{"U1", std::nullopt}, {"S1", "child"}};
  root.terminals = {{"T1", "U1"}};
  root.nets = {{"N1", "VCC", {jo::StructuralTerminalMember{"T1"}, jo::StructuralChildNetMember{"S1", "C1"}}}};
  jo::DesignSource source;
  source.project_path = "C:\\proj\\board.PrjPcb";
  source.components = {{"U1", "U1"}};
  source.terminals = {{"T1", "1", "VCC"}};
  source.compile_context = jo::UnavailableCompileContext{"options not read"};
  source.net_naming = {{"N1", false, {"PWR"}, std::nullopt, std::nullopt,
                        jo::KnownNamingOrigin{jo::NamingOriginKind::Authored,
                                              jo::LocalWinningField{uid_key(jo::SchematicObjectKind::Port, "P1"),
                                                                    jo::SourceFieldName::Name}}}};
  source.schematic_graph.pages = {{"PG1", "a.SchDoc", "PD1"}};
  source.schematic_graph.fields = {
      {uid_key(jo::SchematicObjectKind::Port, "P1"), jo::SourceFieldName::Name, "VCC", {{"PG1", "PD1", "N1", "VCC", false}}}};
  source.schematic_graph.source_bindings = {
      {uid_key(jo::SchematicObjectKind::Component, "C1"), "PG1", "PD1", {jo::LocalInstanceTarget{"U1"}}, {}}};
  root.source = jo::DefinitionSource{std::move(source)};
  jo::CompiledDefinition child;
  child.id = "child";
  child.terminals = {{"CT1", std::nullopt}};
  child.nets = {{"C1", "LOCAL", {jo::StructuralTerminalMember{"CT1"}}}};
  v.definitions = {std::move(root), std::move(child)};
  return v;
}

inline std::string view_text(const CompiledViewC0& v) {
  auto buffer = jo::JsonByteVec::growable();
  write_compiled_view_c0(buffer, v);
  return buffer.take();
}

inline jo::DesignSource& design_source(CompiledViewC0& v) { return std::get<jo::DesignSource>(*v.definitions[0].source); }

inline jo::SystemSourceKey sys(jo::SystemObjectKind kind, std::vector<std::int32_t> path, std::string doc = "s.MbsDoc") {
  return jo::SystemSourceKey{std::move(doc), kind, std::move(path)};
}

// A system definition "sys" placing board "root" as module M (instance B1): an entry, two pins,
// a connection with its physical connection, and one link between the pins on system net SN.
inline CompiledViewC0 system_view() {
  CompiledViewC0 v = small_view();
  v.root_definition_ref = "sys";
  jo::CompiledDefinition sys_def;
  sys_def.id = "sys";
  sys_def.instances = {{"B1", "root"}};
  sys_def.nets = {{"SN", "SYS", {jo::StructuralChildNetMember{"B1", "N1"}}}};
  jo::SystemSource s;
  s.project_path = "s.PrjMbd";
  s.modules = {{sys(jo::SystemObjectKind::Module, {1}), "M", jo::ExactInstance{"B1"}}};
  s.entries = {{sys(jo::SystemObjectKind::Entry, {1, 2}), sys(jo::SystemObjectKind::Module, {1}), "J1"}};
  const jo::ChildBinding to_t1 = jo::ExactChildTerminal{{{"B1"}, "T1"}};
  s.pins = {{sys(jo::SystemObjectKind::Pin, {1, 2, 1}), sys(jo::SystemObjectKind::Entry, {1, 2}), "1", "A", std::nullopt,
             std::nullopt, to_t1, jo::ExactNet{"SN"}},
            {sys(jo::SystemObjectKind::Pin, {1, 2, 2}), std::nullopt, "2", "B", std::nullopt, std::nullopt,
             jo::Unresolved{"no child"}, jo::Unresolved{"no net"}}};
  s.connections = {{sys(jo::SystemObjectKind::Connection, {5}), "W1"}};
  s.physical_connections = {{sys(jo::SystemObjectKind::PhysicalConnection, {5}), sys(jo::SystemObjectKind::Connection, {5})}};
  s.links = {{sys(jo::SystemObjectKind::PinPair, {5, 1}), sys(jo::SystemObjectKind::PhysicalConnection, {5}),
              {jo::PresentEndpoint{sys(jo::SystemObjectKind::Pin, {1, 2, 1})}, jo::NoPinEndpoint{}},
              "LINK",
              std::nullopt,
              jo::ExactNet{"SN"}}};
  sys_def.source = jo::DefinitionSource{std::move(s)};
  v.definitions.insert(v.definitions.begin(), std::move(sys_def));
  return v;
}

inline jo::SystemSource& system_source(CompiledViewC0& v) { return std::get<jo::SystemSource>(*v.definitions[0].source); }

}  // namespace norvex::design::internal::compilation::testing
