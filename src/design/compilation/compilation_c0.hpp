#pragma once

// The compilation c0, the product of `compile` for a schematic document or a board project:
// definitions (instances with known components, terminals with pins, nets with naming,
// project, variants, source, realized schematic, boards, definition issues) and the
// compilation's issues, written as "norvex_tembly.compilation.c0" (compilation_c0_writer.hpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/compiled_view/view_document/validated_view.hpp"
#include "design/compile_errors/compile_errors.hpp"
#include "design/json_output/compilation_row_types.hpp"
#include "design/project/schematic_contract.hpp"

namespace norvex::design::compilation {

inline constexpr std::string_view kCompilationC0Schema = "norvex_tembly.compilation.c0";

struct CompilationC0 {
  std::string root_definition_ref;
  std::vector<json_output::CompilationDefinition> definitions;
  std::vector<json_output::CompilationIssue> issues;
  bool operator==(const CompilationC0&) const = default;
};

// The compact text under a byte limit; past it, the Framing error with the caller's code at the
// root ("JSON byte limit exceeded"). Neither the limits nor the text are checked here.
compile_errors::GraphContractResult<std::string> render_compilation_c0_json(const CompilationC0& compilation,
                                                                            std::uint64_t byte_limit,
                                                                            std::string_view overflow_code);

// What keeps the sources of a compilation made from files alive (the owned compiler loader),
// so that a source document can still be exported from it; defined by the file preparation.
struct RetainedSources;

// A compilation that passed validation, with the compiled view derived from it and the limits it
// was validated under. Only its producer sets the retained sources, once, right after.
struct ValidatedCompilation {
  CompilationC0 compilation;
  ValidatedCompiledView view;
  project::ContractLimits limits;
  std::shared_ptr<const RetainedSources> retained_sources;
  // The length of the compact text of `compilation` its validation wrote and proved, kept only
  // when its producer was asked to for the caller that prints it next: that caller writes the
  // text once more, into a buffer of exactly this size (take_compilation_c0_output), so the text
  // is held only where it is printed, never through the validation and the rest of the compile.
  std::optional<std::uint64_t> proved_text;
};

}  // namespace norvex::design::compilation
