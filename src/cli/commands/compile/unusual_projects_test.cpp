// compile and every product of semantic-compile on projects of shapes users meet on ordinary
// designs: a top sheet that only places its child, a sheet copied on disk beside its original,
// listed sheets that cannot be read, sheets that place themselves or each other, and parts drawn
// without a designator. Each run ends with the status and the streams a user can rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands/compile/unusual_projects_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ProgramResult;
using norvex::testing::run_program_process;

const std::vector<std::string> kModes{"summary", "compiled-json", "netlist-json", "design-json", "bom-json"};

// Every semantic-compile product of the input succeeds with strict JSON and nothing on standard
// error but what every product tells of the sources (`told`) and the warnings of the products
// that list parts by designator: for each part they leave out, its line up to the product's name
// (`left_out`, in order); the compiled design model is returned.
core::JsonValue expect_every_product(const fs::path& input, const std::vector<std::string>& left_out = {},
                                     const std::string& told = "") {
  core::JsonValue model;
  for (const std::string& mode : kModes) {
    const ProgramResult result = run_program_process({"semantic-compile", mode, input.string()});
    EXPECT_EQ(result.status, 0) << mode << ": " << result.err;
    const std::string product = mode == "netlist-json"  ? "the netlist"
                                : mode == "bom-json"    ? "the bill of materials"
                                : mode == "design-json" ? "the design document"
                                                        : "";
    std::string expected = told;
    if (!product.empty()) {
      for (const std::string& line : left_out) expected += line + product + "\n";
    }
    EXPECT_EQ(result.err, expected) << mode;
    auto parsed = core::parse_json_strict(result.out);
    EXPECT_TRUE(parsed.has_value()) << mode << ": " << result.out.substr(0, 200);
    if (parsed && mode == "compiled-json") model = std::move(*parsed);
  }
  return model;
}

// The compilation of the input, which compile gives with status 0.
core::JsonValue compiled(const fs::path& input) {
  const ProgramResult result = run_program_process({"compile", input.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  auto parsed = core::parse_json_strict(result.out);
  EXPECT_TRUE(parsed.has_value()) << result.out.substr(0, 200);
  return parsed ? std::move(*parsed) : core::JsonValue::object();
}

std::vector<std::string> designators_of(const core::JsonValue& rows) {
  std::vector<std::string> designators;
  for (const auto& row : rows.as_array()) designators.push_back(row.find("designator")->as_string());
  return designators;
}

std::vector<std::string> instance_designators(const core::JsonValue& compilation) {
  std::vector<std::string> designators;
  const core::JsonValue& design = compilation.find("definitions")->as_array().front();
  for (const auto& instance : design.find("instances")->as_array()) {
    designators.push_back(instance.find("component")->find("base")->find("designator")->as_string());
  }
  return designators;
}

// The diagnostics of a compiled design model as "code: message" lines.
std::vector<std::string> diagnostics_of(const core::JsonValue& model) {
  std::vector<std::string> lines;
  for (const auto& diagnostic : model.find("diagnostics")->as_array()) {
    lines.push_back(diagnostic.find("code")->as_string() + ": " + diagnostic.find("message")->as_string());
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A top sheet that holds only the sheet symbol placing its child: every product is made, the
// netlist with the child's two parts on the net that runs up to the top sheet's entry.
TEST(UnusualProjects, ATopSheetThatOnlyPlacesItsChildGivesEveryProduct) {
  norvex::testing::ScopedTempDir dir;
  const fs::path project = unusual_projects::write_component_free_top(dir.path() / "Board");
  expect_every_product(project);
  const ProgramResult netlist = run_program_process({"semantic-compile", "netlist-json", project.string()});
  const auto document = core::parse_json_strict(netlist.out);
  ASSERT_TRUE(document.has_value()) << netlist.err;
  EXPECT_EQ(designators_of(*document->find("components")), (std::vector<std::string>{"U1", "U2"}));
  bool top_page = false;
  for (const auto& net : document->find("nets")->as_array()) {
    for (const auto& page : net.find("source_pages")->as_array()) {
      top_page = top_page || page.find("source_sheet_file")->as_string() == "Top.SchDoc";
    }
  }
  EXPECT_TRUE(top_page);
  EXPECT_EQ(instance_designators(compiled(project)), (std::vector<std::string>{"U1", "U2"}));
}

// A sheet copied on disk keeps its original's document UniqueID. The pair is an error naming both
// sheets, seen alike by summary and compile, and the first sheet keeps its identity and its parts.
TEST(UnusualProjects, TwoSheetsSharingADocumentIdAreNamedAndTheFirstKeepsItsParts) {
  norvex::testing::ScopedTempDir dir;
  const fs::path project = unusual_projects::write_shared_document_id(dir.path() / "Board");
  const core::JsonValue model = expect_every_product(
      project, {},
      "Error: Power2.SchDoc: shared_document_unique_id, 1 error: design source repeats the document UniqueID of "
      "Power.SchDoc: Power2.SchDoc\n");
  const std::string expected = "shared_document_unique_id: design source repeats the document UniqueID of "
                               "Power.SchDoc: Power2.SchDoc";
  EXPECT_TRUE(has_line(diagnostics_of(model), expected)) << model.find("diagnostics")->as_array().size();
  const ProgramResult summary = run_program_process({"semantic-compile", "summary", project.string()});
  EXPECT_NE(summary.out.find(R"("has_errors":true)"), std::string::npos) << summary.out;

  const ProgramResult compile = run_program_process({"compile", project.string()});
  EXPECT_EQ(compile.status, 0) << compile.err;
  EXPECT_NE(compile.out.find("design source repeats the document UniqueID of Power.SchDoc: Power2.SchDoc"),
            std::string::npos);
  EXPECT_EQ(instance_designators(compiled(project)), (std::vector<std::string>{"C1", "C2"}));
}

// A listed sheet that exists but cannot be read, damaged or a board saved under a sheet's name,
// fails every command with the error the sheet alone gives: its name and its reader's error.
// Nothing is printed as a product. A listed sheet that is not there stays a diagnostic.
TEST(UnusualProjects, AListedSheetThatCannotBeReadFailsEveryCommandNamingIt) {
  norvex::testing::ScopedTempDir dir;
  const fs::path project = unusual_projects::write_unreadable_sheets(dir.path() / "Board");
  struct Case {
    std::vector<std::string> listed;
    std::string sheet;
    std::string reader_error;
  };
  const Case cases[] = {
      {{"Good.SchDoc", "Damaged.SchDoc", "Board.SchDoc"}, "Damaged.SchDoc", "SectorOutOfBounds"},
      {{"Good.SchDoc", "Board.SchDoc"}, "Board.SchDoc", "UnsupportedVersion"},
  };
  for (const Case& c : cases) {
    unusual_projects::write_project(project, c.listed, "1");
    const fs::path alone = project.parent_path() / c.sheet;
    const ProgramResult sheet_alone = run_program_process({"semantic-compile", "summary", alone.string()});
    ASSERT_EQ(sheet_alone.status, 1) << c.sheet;
    const std::string refusal = sheet_alone.err.substr(sheet_alone.err.find("Schematic {"));
    EXPECT_NE(refusal.find("source_identity: \"" + c.sheet + "\""), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(c.reader_error), std::string::npos) << refusal;
    for (const std::string& mode : kModes) {
      const ProgramResult result = run_program_process({"semantic-compile", mode, project.string()});
      EXPECT_EQ(result.status, 1) << c.sheet << " " << mode;
      EXPECT_EQ(result.out, "") << c.sheet << " " << mode;
      EXPECT_EQ(result.err, "error: semantic compile failed: " + refusal) << c.sheet << " " << mode;
    }
    const ProgramResult compile = run_program_process({"compile", project.string()});
    EXPECT_EQ(compile.status, 1) << c.sheet;
    EXPECT_EQ(compile.out, "") << c.sheet;
    EXPECT_EQ(compile.err, "Preparing compilation: " + project.string() + "\nCompilation failed: " + refusal)
        << c.sheet;
    // Published to a file, the failed compile leaves nothing in the output's folder.
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    const ProgramResult published = run_program_process({"compile", project.string(), "-o", (out / "c.json").string()});
    EXPECT_EQ(published.status, 1) << c.sheet;
    EXPECT_TRUE(fs::is_empty(out)) << c.sheet;
  }
  // A listed sheet that is not there is no refusal: every product is made without it and says so.
  unusual_projects::write_project(project, {"Good.SchDoc", "Gone.SchDoc"}, "1");
  const core::JsonValue model = expect_every_product(project, {}, "Error: design source did not resolve: Gone.SchDoc\n");
  EXPECT_TRUE(has_line(diagnostics_of(model), "unresolved_project_schematic: design source did not resolve: Gone.SchDoc"));
  EXPECT_EQ(instance_designators(compiled(project)), (std::vector<std::string>{"C1", "C2"}));
}

// A sheet symbol placing its own sheet, two sheets placing each other and a sheet symbol naming a
// file that is not there: every product is made, the design says which sheet or file, and every
// product tells it on standard error with the entries that link to no port.
TEST(UnusualProjects, SheetsPlacingThemselvesEachOtherOrNothingAreNamed) {
  struct Case {
    unusual_projects::PlacingShape shape;
    std::string diagnostic;
    std::string source_id;
    std::string told;
  };
  const std::string entry = "Error: Board.PrjPcb: sheet_entry_not_linked_to_port, ";
  const std::string unlinked = "Sheet-Entry CLK not matched to Port at 1000mil,4800mil\n";
  const Case cases[] = {
      {unusual_projects::PlacingShape::Itself,
       "self_sheet_symbol_child: Sheet-symbol child is the sheet that places it: Top.SchDoc",
       "logical:0:Top.SchDoc:sheet_symbol:SA",
       "Error: Top.SchDoc: self_sheet_symbol_child, 1 error: Sheet-symbol child is the sheet that places it: "
       "Top.SchDoc\n" + entry + "1 error: " + unlinked},
      {unusual_projects::PlacingShape::EachOther, "cyclic_sheet_symbol_child: Sheet-symbol child graph contains a cycle.",
       "logical:0:Top.SchDoc:sheet_symbol:SA",
       "Error: Top.SchDoc: cyclic_sheet_symbol_child, 1 error: Sheet-symbol child graph contains a cycle.\n" + entry +
           "2 errors, the first: " + unlinked},
      {unusual_projects::PlacingShape::MissingChild,
       "unresolved_sheet_symbol_child: Sheet-symbol child document not found: Missing.SchDoc",
       "logical:0:Top.SchDoc:sheet_symbol:SA",
       "Error: Top.SchDoc: unresolved_sheet_symbol_child, 1 error: Sheet-symbol child document not found: "
       "Missing.SchDoc\n" + entry + "1 error: " + unlinked},
  };
  for (const Case& c : cases) {
    norvex::testing::ScopedTempDir dir;
    const fs::path project = unusual_projects::write_placing_shape(dir.path() / "Board", c.shape);
    const core::JsonValue model = expect_every_product(project, {}, c.told);
    const std::vector<std::string> lines = diagnostics_of(model);
    ASSERT_TRUE(has_line(lines, c.diagnostic)) << c.diagnostic;
    for (const auto& diagnostic : model.find("diagnostics")->as_array()) {
      if (c.diagnostic.starts_with(diagnostic.find("code")->as_string() + ":")) {
        EXPECT_EQ(diagnostic.find("source_id")->as_string(), c.source_id);
      }
    }
    EXPECT_EQ(instance_designators(compiled(project)), std::vector<std::string>{"R1"}) << c.diagnostic;
  }
}

// A logo with an empty designator and a mounting hole without any: the netlist is made, without
// them and without the pins they leave on GND, and says which parts it left out; the bill of
// materials and the design document leave them out too, and say so as the netlist does.
TEST(UnusualProjects, PartsWithoutDesignatorAreLeftOutOfTheNetlist) {
  norvex::testing::ScopedTempDir dir;
  const fs::path project = unusual_projects::write_undesignated_parts(dir.path() / "Board");
  expect_every_product(project,
                       {"warning: a component on Parts.SchDoc (unique id \\C2) has no designator and is left out of ",
                        "warning: a component on Parts.SchDoc (unique id \\C3) has no designator and is left out of "});
  const ProgramResult netlist = run_program_process({"semantic-compile", "netlist-json", project.string()});
  const auto document = core::parse_json_strict(netlist.out);
  ASSERT_TRUE(document.has_value()) << netlist.err;
  EXPECT_EQ(designators_of(*document->find("components")), std::vector<std::string>{"R1"});
  ASSERT_EQ(document->find("nets")->as_array().size(), 1u);
  const core::JsonValue& gnd = document->find("nets")->as_array().front();
  EXPECT_EQ(gnd.find("name")->as_string(), "GND");
  EXPECT_EQ(designators_of(*gnd.find("terminals")), std::vector<std::string>{"R1"});
  const ProgramResult bom = run_program_process({"semantic-compile", "bom-json", project.string()});
  EXPECT_EQ(designators_of(*core::parse_json_strict(bom.out).value().find("components")),
            std::vector<std::string>{"R1"});
}

}  // namespace
}  // namespace norvex::cli
