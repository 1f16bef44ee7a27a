#pragma once

// What the compilation's own stages read of a validated compilation beyond its door: its text
// taken for output and the query issue of one of its issues.

#include <string>

#include "design/compilation.hpp"

namespace norvex::design::internal::compilation {

class CompilationIndex;

// What render_compilation_c0_output gives for the validated compilation. When it kept the length
// of its proved text (taken out of it, whatever the outcome), the text is the same compact
// writing: only the output ceiling is checked, before it is written, and the text is written into
// a buffer of that length, which never grows.
compile_errors::GraphContractResult<std::string> take_compilation_c0_output(ValidatedCompilation& validated,
                                                                            const project::ContractLimits& limits);

// The query issue of one compilation issue: its ends copied, and for a realized page the
// physical document key of that page when its owner has a design source.
compile_errors::GraphContractResult<json_output::QueryIssue> query_issue_from_compilation_issue(
    const CompilationIndex& index, const json_output::CompilationIssue& issue);

}  // namespace norvex::design::internal::compilation
