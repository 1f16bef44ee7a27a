// The compile and semantic-compile commands run as a user runs them, on a hierarchical project
// and a single sheet written by our own writers: every way of naming the output, every product,
// the streams each leaves, staged publication and the refusal of an existing destination.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/compilation_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/internal/compilation/native/native_compilation.hpp"
#include "design/budgets.hpp"
#include "platform/files.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using design::internal::assembly_parts::WrittenProjectExtras;
using norvex::testing::ProgramOptions;
using norvex::testing::ProgramResult;
using norvex::testing::run_program_process;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A product as printed or published: one strict JSON value and exactly one newline after it.
void expect_product_text(const std::string& text, const std::string& what) {
  ASSERT_TRUE(text.ends_with("\n")) << what;
  const std::string_view body(text.data(), text.size() - 1);
  EXPECT_FALSE(body.ends_with("\n")) << what;
  const auto strict = design::internal::project::validate_strict_json(body, {});
  EXPECT_TRUE(strict.has_value()) << what << ": " << (strict ? "" : strict.error().message());
}

// A current PCB footprint for the component record at `owner`: its implementation list at
// `list`, the model right after it.
std::vector<std::string> footprint(int owner, int list, const std::string& model) {
  return {"|RECORD=44|OwnerIndex=" + std::to_string(owner),
          "|RECORD=45|OwnerIndex=" + std::to_string(list) + "|ModelName=" + model +
              "|ModelType=PCBLIB|IsCurrent=T|DatafileCount=0"};
}

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The written project with footprints on R1's two parts and on U1, a bus line in the channel,
// a connector J1 with a pin and a footprint in the leaf (so placed twice), and a variant "Lite"
// that leaves the first leaf's J1 unfitted and gives U1 another comment.
WrittenProjectExtras matrix_extras() {
  WrittenProjectExtras extras;
  extras.project_sections =
      "[ProjectVariant1]\r\nDescription=Lite\r\nAllowFabrication=1\r\nVariationCount=2\r\n"
      "Variation1=Designator=J1|UniqueId=\\SYMLA\\CJ1|Kind=1|AlternatePart=\r\n"
      "Variation2=Designator=U1|UniqueId=\\1SYMCH\\CU1|Kind=0|AlternatePart=\r\n"
      "ParamVariationCount=1\r\nParamVariation1=ParameterName=Comment|VariantValue=OPA2\r\nParamDesignator1=U1\r\n";
  extras.top = concat({footprint(7, 27, "RES0603"), footprint(10, 29, "RES0603"),
                       {"|RECORD=41|OwnerIndex=7|Name=Comment|Text=10k"}});
  extras.channel = concat({footprint(6, 8, "SOIC8"),
                           {"|RECORD=26|OwnerIndex=0|LocationCount=2|X1=400|Y1=400|X2=600|Y2=400|UniqueID=BUSW",
                            "|RECORD=41|OwnerIndex=6|Name=Comment|Text=LM2"}});
  extras.leaf = concat({{"|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CJ1|Location.X=300|"
                         "Location.Y=300",
                         "|RECORD=34|OwnerIndex=2|Name=Designator|Text=J1",
                         "|RECORD=41|OwnerIndex=2|Name=Comment|Text=Header"},
                        footprint(2, 5, "HDR1X2"),
                        {"|RECORD=2|OwnerIndex=2|OwnerPartId=1|Designator=1|Name=P1|Location.X=300|Location.Y=300|"
                         "UniqueID=JP1"}});
  return extras;
}

// One sheet of two components, each with a designator, a pin and a current footprint.
void write_single_sheet(const fs::path& path) {
  design::internal::assembly_parts::write_project_sheet(
      path, concat({{"|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CC1|Location.X=100|Location.Y=100",
                     "|RECORD=34|OwnerIndex=1|Name=Designator|Text=C1"},
                    footprint(1, 3, "CAP0402"),
                    {"|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CD1|Location.X=300|Location.Y=100",
                     "|RECORD=34|OwnerIndex=5|Name=Designator|Text=D1"},
                    footprint(5, 7, "LED0603"),
                    {"|RECORD=17|OwnerIndex=0|Text=GND|Location.X=10|Location.Y=10|UniqueID=SGND",
                     "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Designator=1|Name=A|Location.X=100|Location.Y=100|"
                     "UniqueID=CP1",
                     "|RECORD=2|OwnerIndex=5|OwnerPartId=1|Designator=1|Name=K|Location.X=300|Location.Y=100|"
                     "UniqueID=DP1"}}));
}

// The written inputs, each in a folder of its own, and an empty folder for the outputs.
struct WrittenInputs {
  WrittenInputs() {
    project = design::internal::assembly_parts::write_hierarchical_project(dir.path(), matrix_extras()) / "Board.PrjPcb";
    sheet = dir.path() / "Single" / "Single.SchDoc";
    fs::create_directories(sheet.parent_path());
    write_single_sheet(sheet);
    out = dir.path() / "out";
    fs::create_directories(out);
  }
  norvex::testing::ScopedTempDir dir;
  fs::path project;
  fs::path sheet;
  fs::path out;
};

// The written project places its channel sheet several times and gives its rooms no designator
// format, so that parts of its channels share designators: that warning, each line naming its
// sheet, is all a command built on its compile tells. A sheet alone tells nothing.
void expect_only_shared_designators(const std::string& told, bool is_project, const std::string& what) {
  if (!is_project) {
    EXPECT_EQ(told, "") << what;
    return;
  }
  EXPECT_FALSE(told.empty()) << what;
  for (std::size_t at = 0; at < told.size();) {
    const std::size_t end = told.find('\n', at);
    const std::string line = told.substr(at, end - at);
    EXPECT_TRUE(line.starts_with("Warning: ") && line.find(": shared_component_designator, ") != std::string::npos)
        << what << ": " << line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

// A run to an output file: it succeeds with the streams the caller expects, the file holds what
// the run to standard output printed, and nothing else was left in the folder. A second run to
// the same file fails as `exists_text` says and leaves the file as it was.
void expect_published(const WrittenInputs& inputs, const std::vector<std::string>& args, const fs::path& output,
                      const std::string& printed, const std::string& err, const std::string& exists_text,
                      const std::string& what) {
  const std::set<std::string> before = names_in(inputs.out);
  const ProgramResult published = run_program_process(args);
  EXPECT_EQ(published.status, 0) << what << ": " << published.err;
  EXPECT_EQ(published.out, "") << what;
  EXPECT_EQ(published.err, err) << what;
  EXPECT_EQ(platform::read_file(output).value_or(""), printed) << what;
  std::set<std::string> after = before;
  after.insert(output.filename().string());
  EXPECT_EQ(names_in(inputs.out), after) << what;

  const ProgramResult again = run_program_process(args);
  EXPECT_EQ(again.status, 1) << what;
  EXPECT_EQ(again.out, "") << what;
  EXPECT_EQ(again.err, exists_text) << what;
  EXPECT_EQ(platform::read_file(output).value_or(""), printed) << what;
  EXPECT_EQ(names_in(inputs.out), after) << what;
}

// The source path of the first logical document a product names ("logical:0:" and the path),
// or "" when it names none.
std::string first_logical_document(const std::string& text) {
  constexpr std::string_view kPrefix = "logical:0:";
  const std::size_t at = text.find(kPrefix);
  if (at == std::string::npos) return "";
  const std::size_t from = at + kPrefix.size();
  return text.substr(from, text.find_first_of(":\"", from) - from);
}

// The row of a bill of materials whose component id ends as given.
const core::JsonValue& bom_row(const core::JsonValue& bom, std::string_view id_end) {
  for (const auto& row : bom.find("components")->as_array()) {
    if (row.find("component_id")->as_string().ends_with(id_end)) return row;
  }
  ADD_FAILURE() << "no component " << id_end;
  static const core::JsonValue none = core::JsonValue::object();
  return none;
}

// Without a variant every part is fitted with its own comment; the variant "Lite" leaves the
// first leaf's J1 unfitted and gives the first channel's U1 its comment.
void expect_variant_bill(const std::string& plain, const std::string& varied) {
  const core::JsonValue base = core::parse_json_strict(plain).value();
  const core::JsonValue lite = core::parse_json_strict(varied).value();
  EXPECT_TRUE(base.find("selected_variant")->is_null());
  for (const auto& row : base.find("components")->as_array()) {
    EXPECT_TRUE(row.find("fitted")->as_bool()) << row.find("component_id")->as_string();
  }
  EXPECT_EQ(bom_row(base, "SYMCH:repeat:1:component:CU1").find("value")->as_string(), "LM2");
  EXPECT_EQ(lite.find("selected_variant")->as_string(), "Lite");
  const core::JsonValue& j1 = bom_row(lite, "SYMLA:channel:1:component:CJ1");
  EXPECT_FALSE(j1.find("fitted")->as_bool());
  EXPECT_TRUE(j1.find("dnp")->as_bool());
  EXPECT_EQ(bom_row(lite, "SYMCH:repeat:1:component:CU1").find("value")->as_string(), "OPA2");
  const core::JsonValue& r1 = bom_row(lite, "component:CR1");
  EXPECT_TRUE(r1.find("fitted")->as_bool());
  EXPECT_EQ(r1.find("value")->as_string(), "10k");
  EXPECT_EQ(r1.find("footprint")->as_string(), "RES0603");
}

// Every product of semantic-compile, for the project and the sheet, with the options each mode
// takes: printed twice the same, strict JSON, and published by --output as printed. An explicit
// project root (the folder above the input's) makes the source names relative to it.
TEST(CommandMatrix, SemanticCompileGivesEveryProductPrintedOrPublished) {
  const WrittenInputs inputs;
  const std::string root = inputs.dir.path().string();
  struct Form {
    std::string mode;
    std::vector<std::string> options;
    bool project_only = false;
  };
  const std::vector<Form> forms{
      {"summary", {}},
      {"summary", {"--allow-device-sheet-editing", "--project-root", root}},
      {"compiled-json", {}},
      {"compiled-json", {"--project-root", root}},
      {"netlist-json", {"--allow-device-sheet-editing"}},
      {"netlist-json", {"--project-root", root}},
      {"design-json", {}},
      {"design-json", {"--project-root", root}},
      {"bom-json", {}},
      {"bom-json", {"--variant", "Lite"}, true},
      {"bom-json", {"--project-root", root, "--allow-device-sheet-editing", "--variant", "Lite"}, true},
  };
  std::map<std::string, std::string> printed;
  int n = 0;
  for (const fs::path& input : {inputs.project, inputs.sheet}) {
    const bool is_project = input == inputs.project;
    const std::string first_sheet = is_project ? "Top.SchDoc" : "Single.SchDoc";
    for (const Form& form : forms) {
      if (form.project_only && !is_project) continue;
      std::vector<std::string> args{"semantic-compile", form.mode, input.string()};
      args.insert(args.end(), form.options.begin(), form.options.end());
      std::string what = input.filename().string() + " " + form.mode;
      for (const auto& option : form.options) what += " " + (option == root ? std::string("ROOT") : option);

      const ProgramResult first = run_program_process(args);
      ASSERT_EQ(first.status, 0) << what << ": " << first.err;
      expect_only_shared_designators(first.err, is_project, what);
      expect_product_text(first.out, what);
      EXPECT_EQ(run_program_process(args).out, first.out) << what;
      printed[what] = first.out;
      if (form.mode != "summary") {
        const bool rooted = std::ranges::find(form.options, "--project-root") != form.options.end();
        const std::string folder = input.parent_path().filename().string() + "/";
        EXPECT_EQ(first_logical_document(first.out), (rooted ? folder : "") + first_sheet) << what;
      }

      const fs::path output = inputs.out / ("semantic-" + std::to_string(n++) + ".json");
      std::vector<std::string> to_file = args;
      to_file.insert(to_file.end(), {"--output", output.string()});
      expect_published(inputs, to_file, output, first.out, first.err, "error: " + output.string() + ": output already exists\n",
                       what);
    }
  }
  EXPECT_TRUE(printed["Board.PrjPcb summary"].starts_with(
      R"({"logical_document_count":3,"physical_document_count":7,"sheet_symbol_count":3,)"
      R"("physical_sheet_symbol_count":6,"component_count":7,)"));
  EXPECT_TRUE(printed["Single.SchDoc summary"].starts_with(
      R"({"logical_document_count":1,"physical_document_count":1,"sheet_symbol_count":0,)"
      R"("physical_sheet_symbol_count":0,"component_count":2,)"));
  expect_variant_bill(printed["Board.PrjPcb bom-json"], printed["Board.PrjPcb bom-json --variant Lite"]);
}

// The ways of naming compile's output file, each given before or after the input.
struct OutputForm {
  const char* name;
  std::vector<std::string> (*options)(const std::string& file);
  bool before_input;
};
const OutputForm kOutputForms[] = {
    {"-o FILE", [](const std::string& file) { return std::vector<std::string>{"-o", file}; }, false},
    {"--output FILE", [](const std::string& file) { return std::vector<std::string>{"--output", file}; }, true},
    {"-oFILE", [](const std::string& file) { return std::vector<std::string>{"-o" + file}; }, true},
    {"--output=FILE", [](const std::string& file) { return std::vector<std::string>{"--output=" + file}; }, false},
};

// The compilation of a Design: its root, the three coverage notes before anything else the
// definition reports, and every placed component once with its designator and footprint.
void expect_design_compilation(const std::string& printed, const std::multiset<Placement>& components) {
  const auto document = core::parse_json_strict(printed);
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(document->find("schema")->as_string(), "norvex_tembly.compilation.c0");
  EXPECT_EQ(document->find("root_definition_ref")->as_string(), "design");
  const auto& definitions = document->find("definitions")->as_array();
  ASSERT_EQ(definitions.size(), 1u);
  const core::JsonValue& design = definitions[0];
  EXPECT_EQ(design.find("id")->as_string(), "design");
  EXPECT_EQ(design.find("kind")->as_string(), "design");
  const auto& issues = design.find("issues")->as_array();
  ASSERT_GE(issues.size(), 3u);
  const std::pair<const char*, std::string_view> notes[] = {{"schematic", design::internal::compilation::kSchematicCoverageNote},
                                                            {"components", design::internal::compilation::kComponentCoverageNote},
                                                            {"schematic", design::internal::compilation::kOptionCoverageNote}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(issues[i].find("kind")->as_string(), "coverage") << i;
    EXPECT_EQ(issues[i].find("area")->as_string(), notes[i].first) << i;
    EXPECT_EQ(issues[i].find("reason")->as_string(), notes[i].second) << i;
  }
  EXPECT_EQ(compiled_placements(*document), components);
}

// compile on one input: printed twice the same, a Design compilation, and published as printed
// by every form of the output option.
void expect_compile_matrix(const WrittenInputs& inputs, const fs::path& input,
                           const std::multiset<Placement>& components, std::string* product = nullptr) {
  const std::string what = input.filename().string();
  const std::string preparing = "Preparing compilation: " + input.string() + "\n";
  const ProgramResult printed = run_program_process({"compile", input.string()});
  ASSERT_EQ(printed.status, 0) << what << ": " << printed.err;
  ASSERT_TRUE(printed.err.starts_with(preparing)) << what << ": " << printed.err;
  const std::string told = printed.err.substr(preparing.size());
  expect_only_shared_designators(told, input.extension() == ".PrjPcb", what);
  expect_product_text(printed.out, what);
  EXPECT_EQ(run_program_process({"compile", input.string()}).out, printed.out) << what;
  expect_design_compilation(printed.out, components);
  if (product) *product = printed.out;

  for (const OutputForm& form : kOutputForms) {
    const fs::path output = inputs.out / (input.stem().string() + "-" + std::to_string(&form - kOutputForms) + ".json");
    std::vector<std::string> args{"compile"};
    const std::vector<std::string> options = form.options(output.string());
    if (form.before_input) args.insert(args.end(), options.begin(), options.end());
    args.push_back(input.string());
    if (!form.before_input) args.insert(args.end(), options.begin(), options.end());
    expect_published(inputs, args, output, printed.out, preparing + told + "Compilation: " + output.string() + "\n",
                     "Compilation failed: " + output.string() + ": output already exists\n", what + " " + form.name);
  }
}

// The sheet compiles through every output form.
TEST(CommandMatrix, CompileOfASheetPrintsOrPublishesItsCompilation) {
  const WrittenInputs inputs;
  expect_compile_matrix(inputs, inputs.sheet, {{"C1", "CAP0402"}, {"D1", "LED0603"}});
}

// The written project compiles through every output form, and is found when compile is given no
// input: from the folder above the project's, with the output named relative to it, it gives
// the same product.
TEST(CommandMatrix, CompileOfAProjectPrintsOrPublishesItsCompilation) {
  const WrittenInputs inputs;
  std::string product;
  expect_compile_matrix(inputs, inputs.project,
                        {{"R1", "RES0603"},
                         {"U1", "SOIC8"},
                         {"U1", "SOIC8"},
                         {"U1", "SOIC8"},
                         {"U1", "SOIC8"},
                         {"J1", "HDR1X2"},
                         {"J1", "HDR1X2"}},
                        &product);

  const ProgramOptions here{.working_directory = inputs.dir.path()};
  const std::string found = "Auto-detected project: Board/Board.PrjPcb\nPreparing compilation: " +
                            (std::filesystem::canonical(inputs.dir.path()) / "Board" / "Board.PrjPcb").string() + "\n";
  const ProgramResult discovered = run_program_process({"compile"}, here);
  ASSERT_EQ(discovered.status, 0) << discovered.err;
  ASSERT_TRUE(discovered.err.starts_with(found)) << discovered.err;
  const std::string told = discovered.err.substr(found.size());
  expect_only_shared_designators(told, true, "found");
  EXPECT_EQ(discovered.out, product);
  const ProgramResult published = run_program_process({"compile", "-o", "out/found.json"}, here);
  EXPECT_EQ(published.status, 0) << published.err;
  EXPECT_EQ(published.out, "");
  EXPECT_EQ(published.err, found + told + "Compilation: out/found.json\n");
  EXPECT_EQ(platform::read_file(inputs.out / "found.json").value_or(""), discovered.out);
}

}  // namespace
}  // namespace norvex::cli
