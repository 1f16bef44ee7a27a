#pragma once

// The compilation c0, the product of `compile` for a schematic document or a board project:
// definitions (instances with known components, terminals with pins, nets with naming,
// project, variants, source, realized schematic, boards, definition issues) and the
// compilation's issues, written as "norvex_tembly.compilation.c0" (compilation_c0_writer.hpp).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "design/findings.hpp"

namespace norvex::design::compilation {

inline constexpr std::string_view kCompilationC0Schema = "norvex_tembly.compilation.c0";

struct CompilationC0 {
  std::string root_definition_ref;
  std::vector<json_output::CompilationDefinition> definitions;
  std::vector<json_output::CompilationIssue> issues;
  bool operator==(const CompilationC0&) const = default;
};

// The findings the design sources of the compilation carry among their diagnostics, in definition
// and row order, each without a document of its own under the file name of its source's entry
// path: a compile that succeeds still tells its user of each.
source::FindingLines compilation_findings(const CompilationC0& compilation);

// The warning line of each design of the compilation whose project lists board documents that
// name no file on disk, as the project's loader words them ("project board document names no
// file: {path}, {path}, in {project}"). Their board rows are in the compilation as the project
// lists them; a command that reads the boards tells the user which of them are not there.
std::vector<std::string> missing_board_warnings(const CompilationC0& compilation);

// The compact text under a byte limit; past it, the Framing error with the caller's code at the
// root ("JSON byte limit exceeded"). Neither the limits nor the text are checked here.
compile_errors::GraphContractResult<std::string> render_compilation_c0_json(const CompilationC0& compilation,
                                                                            std::uint64_t byte_limit,
                                                                            std::string_view overflow_code);

// What keeps the sources of a compilation made from files alive (the owned compiler loader),
// so that a source document can still be exported from it; defined by the file preparation.
struct RetainedSources;

}  // namespace norvex::design::compilation
