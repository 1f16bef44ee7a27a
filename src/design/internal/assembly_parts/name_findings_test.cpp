// Names that name nothing, or name twice: a small project written by our own writers, damaged in
// one way each, is compiled whole, its nets and parts as the sheets give them, and its compile
// tells of the damage among its diagnostics, naming the sheet and the object.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/json.hpp"
#include "core/testing_expected.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/model.hpp"
#include "design/internal/netlist/netlist_b0.hpp"
#include "design/products.hpp"
#include "design/internal/source/loader_diagnostics.hpp"
#include "design/internal/source/native_loader.hpp"
#include "design/internal/source/source_losses.hpp"
#include "design/internal/source/unnamed_objects.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

namespace fs = std::filesystem;

// Top.SchDoc, by object record index: the small board (R1 and R2 between VCC and GND), the wire
// between them named SIG, and a sheet symbol placing Child.SchDoc through its entry IN;
// Child.SchDoc: the port IN on R3's first pin.
struct Sheets {
  std::vector<std::string> top = [] {
    std::vector<std::string> records = small_board_records();
    records.insert(records.end(),
                   {"|RECORD=25|OwnerIndex=0|Text=SIG|Location.X=25|Location.Y=10|UniqueID=LABSIG",
                    "|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=100|XSize=40|YSize=40|UniqueID=SYMCHILD",
                    "|RECORD=32|OwnerIndex=13|Text=CHILD", "|RECORD=33|OwnerIndex=13|Text=Child.SchDoc",
                    "|RECORD=16|OwnerIndex=13|Name=IN|Side=0|DistanceFromTop=2|UniqueID=ENIN"});
    return records;
  }();
  std::vector<std::string> child{
      "|RECORD=18|OwnerIndex=0|Name=IN|Location.X=100|Location.Y=100|Width=30|UniqueID=PORTIN",
      "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|LibReference=RES|UniqueID=RTHREE|Location.X=130|Location.Y=100",
      "|RECORD=34|OwnerIndex=2|Name=Designator|Text=R3",
      "|RECORD=2|OwnerIndex=2|OwnerPartId=1|Designator=1|Name=A|Location.X=130|Location.Y=100|UniqueID=RTHREEPA",
      "|RECORD=2|OwnerIndex=2|OwnerPartId=1|Designator=2|Name=B|Location.X=170|Location.Y=100|UniqueID=RTHREEPB",
      "|RECORD=17|OwnerIndex=0|Text=GND|Location.X=170|Location.Y=100|UniqueID=CHILDGND",
  };
};

// The record at object record index `index` (1 is the first after the sheet record) with `key`
// set to `value` in place.
void set_field(std::vector<std::string>& records, std::size_t index, const std::string& key, const std::string& value) {
  ASSERT_TRUE(set_record_field(records.at(index - 1), key, value)) << key << " in " << records.at(index - 1);
}

// A harness connector HCON after the records, of that harness type, with one entry HESIG
// without a name.
void add_harness_connector(std::vector<std::string>& records, const std::string& type) {
  const std::string connector = std::to_string(records.size() + 1);
  records.insert(records.end(), {"|RECORD=215|OwnerIndex=0|Location.X=300|Location.Y=100|XSize=10|YSize=30|UniqueID=HCON",
                                 "|RECORD=217|OwnerIndex=" + connector + "|Text=" + type,
                                 "|RECORD=216|OwnerIndex=" + connector + "|Name=|DistanceFromTop=1|UniqueID=HESIG"});
}

// What the compile made of the sheets: its diagnostics and the netlist and bill of materials
// documents.
struct CompiledBoard {
  std::vector<DesignDiagnostic> diagnostics;
  core::JsonValue netlist;
  core::JsonValue bom;
};

CompiledBoard compile_sheets(const Sheets& sheets) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  write_project_file(root / "Board.PrjPcb",
                     "[Design]\r\nHierarchyMode=2\r\n[Document1]\r\nDocumentPath=Top.SchDoc\r\n"
                     "[Document2]\r\nDocumentPath=Child.SchDoc\r\n");
  write_project_sheet(root / "Top.SchDoc", sheets.top);
  write_project_sheet(root / "Child.SchDoc", sheets.child);
  Compiler compiler = testing::value_or_fail(
      Compiler::from_loader(testing::value_or_fail(source::load_native_project(root, "Board.PrjPcb", {}))));
  const compiled_design::CompiledDesign& design = testing::value_or_fail(compiler.compile(true, false)).get();
  CompiledBoard compiled;
  compiled.diagnostics = design.diagnostics;
  const auto netlist = testing::value_or_fail(compiled_design::netlist_parts::build_compiled_design_netlist(design, {}));
  compiled.netlist = core::parse_json_strict(testing::value_or_fail(netlist::render_netlist_b0_json(netlist, {}))).value();
  compiled.bom = core::parse_json_strict(testing::value_or_fail(compiler.compile_published(std::nullopt, false))).value();
  return compiled;
}

// Every member name a document holds, by its path ("nets[].terminals[].pin"): its shape, whatever
// its lists hold.
void collect_members(const core::JsonValue& value, const std::string& path, std::set<std::string>& members) {
  if (value.is_object()) {
    for (const auto& [name, member] : value.as_object()) {
      members.insert(path + name);
      collect_members(member, path + name + ".", members);
    }
  } else if (value.is_array()) {
    const std::string items = path.empty() ? "[]." : path.substr(0, path.size() - 1) + "[].";
    for (const core::JsonValue& item : value.as_array()) collect_members(item, items, members);
  }
}
std::set<std::string> members_of(const core::JsonValue& value) {
  std::set<std::string> members;
  collect_members(value, "", members);
  return members;
}
std::vector<std::string> top_members(const core::JsonValue& value) {
  std::vector<std::string> names;
  for (const auto& [name, member] : value.as_object()) names.push_back(name);
  return names;
}

TEST(NameFindings, ACompileTellsOfNamesThatNameNothingOrNameTwice) {
  struct Case {
    const char* name;
    std::function<void(Sheets&)> damage;
    std::string_view code;
    std::string source;
    std::string object;  // how the finding names the object
  };
  const CompiledBoard whole = compile_sheets(Sheets{});
  // The whole project tells of nothing of the kinds below.
  for (const DesignDiagnostic& diagnostic : whole.diagnostics) {
    EXPECT_FALSE(source::tells_unnamed_objects(diagnostic.code)) << diagnostic.message;
    EXPECT_NE(diagnostic.code, source::kPartlyReadSchematicSource) << diagnostic.message;
    EXPECT_NE(diagnostic.code, compiled_design::kSharedComponentDesignator) << diagnostic.message;
  }
  for (const Case& c : std::initializer_list<Case>{
           {"a net label without text", [](Sheets& s) { set_field(s.top, 12, "Text", ""); }, source::kUnnamedNetLabel,
            "Top.SchDoc",
            "design source has 1 net label with an empty name, which names no net (UniqueID LABSIG at (25, 10)), in "
            "Top.SchDoc"},
           {"a power port without text", [](Sheets& s) { set_field(s.top, 2, "Text", ""); }, source::kUnnamedPowerPort,
            "Top.SchDoc",
            "design source has 1 power port with an empty name, which names no net (UniqueID PORTVCC at (10, 10)), in "
            "Top.SchDoc"},
           {"a port without a name", [](Sheets& s) { set_field(s.child, 1, "Name", ""); }, source::kUnnamedPort,
            "Child.SchDoc",
            "design source has 1 port with an empty name, which names no net (UniqueID PORTIN at (100, 100)), in "
            "Child.SchDoc"},
           {"a sheet entry without a name", [](Sheets& s) { set_field(s.top, 16, "Name", ""); },
            source::kUnnamedSheetEntry, "Top.SchDoc",
            "design source has 1 sheet entry with an empty name, which names no net (UniqueID ENIN of sheet symbol "
            "UniqueID SYMCHILD at (100, 100)), in Top.SchDoc"},
           {"a sheet entry without a name or a UniqueID",
            [](Sheets& s) {
              set_field(s.top, 16, "Name", "");
              set_field(s.top, 16, "UniqueID", "");
            },
            source::kUnnamedSheetEntry, "Top.SchDoc", "(entry 1 of sheet symbol UniqueID SYMCHILD at (100, 100))"},
           {"a sheet symbol without a name", [](Sheets& s) { set_field(s.top, 14, "Text", ""); },
            source::kUnnamedSheetEntry, "Top.SchDoc",
            "design source has 1 sheet symbol with an empty name, which places its sheet under no name and once "
            "(UniqueID SYMCHILD at (100, 100)), in Top.SchDoc"},
           {"a sheet entry and a sheet symbol without a name",
            [](Sheets& s) {
              set_field(s.top, 14, "Text", "");
              set_field(s.top, 16, "Name", "");
            },
            source::kUnnamedSheetEntry, "Top.SchDoc",
            "1 sheet entry with an empty name, which names no net (UniqueID ENIN of sheet symbol UniqueID SYMCHILD at "
            "(100, 100)) and 1 sheet symbol with an empty name"},
           {"a harness connector without a type and its entry without a name",
            [](Sheets& s) { add_harness_connector(s.top, ""); },
            source::kUnnamedPort, "Top.SchDoc",
            "design source has 1 harness connector with an empty harness type, which joins no harness (UniqueID HCON "
            "at (300, 100)), in Top.SchDoc"},
           {"a harness entry without a name", [](Sheets& s) { add_harness_connector(s.top, "Cable"); },
            source::kUnnamedSheetEntry, "Top.SchDoc",
            "design source has 1 harness entry with an empty name, which names no net (UniqueID HESIG of harness "
            "connector UniqueID HCON at (300, 100)), in Top.SchDoc"},
           // Named, but not traced to a record: the objects keep naming their nets.
           {"a power port and a sheet entry without a UniqueID",
            [](Sheets& s) {
              set_field(s.top, 2, "UniqueID", "");
              set_field(s.top, 16, "UniqueID", "");
            },
            source::kLeftOutSourceObjects, "Top.SchDoc",
            "design source left out 2 objects with an empty UniqueID from what is traced to their record, their names "
            "kept on their nets (power port VCC at (10, 10) and sheet entry IN of sheet symbol UniqueID SYMCHILD at "
            "(100, 100)), in Top.SchDoc"},
           // A pin of a display mode its component does not show is not told.
           {"a pin without a designator, beside one of a mode not shown",
            [](Sheets& s) {
              s.child.insert(s.child.begin() + 5,
                             {"|RECORD=2|OwnerIndex=2|OwnerPartId=1|Designator=|Name=C|Location.X=130|Location.Y=300|"
                              "UniqueID=RTHREEPC",
                              "|RECORD=2|OwnerIndex=2|OwnerPartId=1|OwnerPartDisplayMode=1|Designator=|Name=D|"
                              "Location.X=130|Location.Y=400|UniqueID=RTHREEPD"});
            },
            source::kLeftOutSourceObjects, "Child.SchDoc",
            "design source left out 1 pin with an empty designator from the terminals of its net (pin C of component "
            "UniqueID RTHREE at (130, 100)), in Child.SchDoc"},
           {"pins of a part the component does not have", [](Sheets& s) { set_field(s.top, 7, "OwnerPartId", "3"); },
            source::kPartlyReadSchematicSource, "Top.SchDoc",
            "1 component holds pins of a part it does not have, 1 of its pins left out (R1 has pins of part 3 of 1)"},
           {"two parts with one designator", [](Sheets& s) { set_field(s.top, 9, "Text", "R1"); },
            compiled_design::kSharedComponentDesignator, "Top.SchDoc",
            "design source gives 1 designator to more than one component each: R1 (\\RONE and \\RTWO), in "
            "Top.SchDoc"},
       }) {
    SCOPED_TRACE(c.name);
    Sheets sheets;
    c.damage(sheets);
    const CompiledBoard damaged = compile_sheets(sheets);
    // The damage adds one finding of its code, a warning naming the sheet and the object (beside
    // what else follows from it, such as an entry that finds no port).
    std::vector<DesignDiagnostic> added;
    for (const DesignDiagnostic& diagnostic : damaged.diagnostics) {
      if (diagnostic.code == c.code) added.push_back(diagnostic);
    }
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].severity, DiagnosticSeverity::Warning);
    EXPECT_EQ(added[0].code, c.code);
    EXPECT_EQ(added[0].source_id, c.source);
    EXPECT_NE(added[0].message.find(c.object), std::string::npos) << added[0].message;
    // The netlist and the bill of materials keep the members they have: no member of theirs is
    // added for it.
    EXPECT_EQ(top_members(damaged.netlist), top_members(whole.netlist));
    EXPECT_EQ(top_members(damaged.bom), top_members(whole.bom));
    for (const auto& [product, now, before] :
         {std::tuple{"netlist", &damaged.netlist, &whole.netlist}, std::tuple{"bom", &damaged.bom, &whole.bom}}) {
      const std::set<std::string> was = members_of(*before);
      for (const std::string& member : members_of(*now)) EXPECT_TRUE(was.contains(member)) << product << ": " << member;
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
