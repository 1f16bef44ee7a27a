#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands/commands.hpp"
#include "cli/commands/semantic_compile/semantic_compile_arguments.hpp"
#include "cli/commands/semantic_compile/semantic_compile_error.hpp"
#include "cli/commands/semantic_compile/semantic_compile_products.hpp"
#include "cli/console.hpp"
#include "cli/staged_output.hpp"
#include "core/file_extension.hpp"
#include "core/overloaded.hpp"
#include "core/unicode_text.hpp"
#include "design/budgets.hpp"
#include "design/compile.hpp"
#include "design/products.hpp"
#include "design/sources.hpp"
#include "design/views.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli {

namespace {

namespace fs = std::filesystem;
using semantic_compile::SemanticCompileArguments;
using semantic_compile::SemanticCompileError;
using semantic_compile::SemanticCompileMode;
using semantic_compile::SemanticCompileResult;

SemanticCompileError compile_failed(design::DesignError error) {
  return {SemanticCompileError::CompileFailed{std::move(error)}};
}

// The name under which the loader finds the input inside the project root.
SemanticCompileResult<std::string> source_name_of(const SemanticCompileArguments& args, const fs::path& root) {
  const fs::path input(args.input);
  fs::path name;
  if (!args.project_root) {
    name = input.filename();
  } else if (input.is_absolute()) {
    auto canonical = platform::canonical_path(input);
    if (!canonical) return std::unexpected(SemanticCompileError{SemanticCompileError::Io{"resolve input", canonical.error()}});
    auto below = platform::path_inside(*canonical, root);
    if (!below) return std::unexpected(SemanticCompileError{SemanticCompileError::InputOutsideRoot{}});
    name = *below;
  } else {
    name = input;
  }
  if (name.empty() || !input.has_filename() || !core::is_valid_utf8(name.native())) {
    return std::unexpected(SemanticCompileError{SemanticCompileError::InputNameNotUnicode{}});
  }
  return name.native();
}

// What a run hands back: the product's text, or why the compiled design gave none, and the
// warnings that go with either.
struct Produced {
  SemanticCompileResult<std::string> text;
  std::vector<std::string> warnings;
};

// The parts without a designator that the mode's product leaves out, named so that a product
// lacking them is never taken for the whole design; none for a product that lists no components.
design::DesignResult<std::vector<std::string>> unlisted_component_warnings(
    SemanticCompileMode mode, const design::CompiledDesign& design) {
  using design::ListingRule;
  switch (mode) {
    case SemanticCompileMode::NetlistJson:
      return design::unlisted_component_warnings(design, ListingRule::Netlist, "the netlist");
    case SemanticCompileMode::BomJson:
      return design::unlisted_component_warnings(design, ListingRule::Bom, "the bill of materials");
    case SemanticCompileMode::DesignJson: {
      auto rule = design::design_b0_listing_rule(design);
      if (!rule) return platform::forward_error(rule);
      return design::unlisted_component_warnings(design, *rule, "the design document");
    }
    default: return std::vector<std::string>();
  }
}

SemanticCompileResult<Produced> produce(const SemanticCompileArguments& args) {
  const design::DesignLimits limits;
  fs::path root_argument = args.project_root ? fs::path(*args.project_root) : fs::path(args.input).parent_path();
  if (root_argument.empty()) root_argument = ".";
  auto root = design::canonicalize_project_root(root_argument);
  if (!root) return std::unexpected(compile_failed(std::move(root.error())));
  auto name = source_name_of(args, *root);
  if (!name) return platform::forward_error(name);
  auto loaded = core::has_extension_ignore_case(args.input, "PrjPcb")
                    ? design::load_native_project_whole(*root, *name, limits)
                    : design::load_native_schematics(*root, *name, limits);
  if (!loaded) return std::unexpected(compile_failed(std::move(loaded.error())));
  auto compiler = design::Compiler::from_loader(std::move(*loaded));
  if (!compiler) return std::unexpected(compile_failed(std::move(compiler.error())));

  std::optional<std::string_view> variant;
  if (args.variant) variant = *args.variant;
  Produced produced{
      semantic_compile::render_semantic_product(*compiler, args.mode, variant, args.allow_device_sheet_editing), {}};
  // What the compile found is told as compile tells it, before the product; every mode compiles
  // the design, whose diagnostics hold the findings of loading and of the compile alike. The
  // netlist and the bill of materials have no member for them: standard error is where they are
  // told. They are told as well when the compiled design gives no product: a refusal of the
  // product (a netlist that cannot name a terminal's part, say) then follows the findings that
  // say which sheet made it so.
  if (const auto* design = compiler->compiled_design()) {
    for (const design::FindingLine& finding : design::compiled_design_findings(*design, *name)) {
      produced.warnings.push_back(design::console_finding_line(finding));
    }
    if (!produced.text) return produced;
    auto omissions = unlisted_component_warnings(args.mode, *design);
    if (!omissions) return std::unexpected(compile_failed(std::move(omissions.error())));
    for (std::string& omission : *omissions) produced.warnings.push_back(std::move(omission));
  }
  return produced;
}

SemanticCompileResult<void> publish(const fs::path& output, std::string_view text) {
  auto published = publish_staged_output(output, text);
  if (published) return {};
  return std::unexpected(std::visit(
      core::Overloaded{
          [](StagedOutputError::Io& e) { return SemanticCompileError{SemanticCompileError::Io{e.operation, e.error}}; },
          [](StagedOutputError::OutputExists&) { return SemanticCompileError{SemanticCompileError::OutputExists{}}; },
          [](StagedOutputError::TemporaryNameExhausted&) {
            return SemanticCompileError{SemanticCompileError::TemporaryNameExhausted{}};
          },
      },
      published.error().kind));
}

int failed(const SemanticCompileError& error) {
  print_error_line("error: " + error.message());
  return 1;
}

// The output's own refusals carry no path: the output is named before them.
int semantic_output_failed(const std::string& output, const SemanticCompileError& error) {
  print_error_line("error: " + output + ": " + error.message());
  return 1;
}

}  // namespace

int run_semantic_compile_command(const ArgumentList& args) {
  if (semantic_compile::asks_for_semantic_compile_help(args)) {
    return print_to_stdout(semantic_compile::kSemanticCompileUsage);
  }
  auto parsed = semantic_compile::parse_semantic_compile_arguments(args);
  if (!parsed) {
    (void)write_stream(StreamId::Stderr, semantic_compile::kSemanticCompileUsage);
    return 2;
  }
  if (parsed->output && platform::status_of_link(*parsed->output)) {
    return semantic_output_failed(*parsed->output, SemanticCompileError{SemanticCompileError::OutputExists{}});
  }
  auto produced = produce(*parsed);
  if (!produced) return failed(produced.error());
  for (const std::string& warning : produced->warnings) print_error_line(warning);
  if (!produced->text) return failed(produced->text.error());
  if (!parsed->output) return print_json_to_stdout(*produced->text);
  if (auto published = publish(*parsed->output, *produced->text); !published) {
    return semantic_output_failed(*parsed->output, published.error());
  }
  return 0;
}

}  // namespace norvex::cli
