#pragma once

// No compilation leaves the compiler unchecked: its limits are sound, it renders as compilation
// c0 within the input ceiling and that text passes the strict reader, its compiled view derives
// and is admitted, and every invariant holds. The compile command renders it once more for
// output, under the output ceiling.

#include <string>

#include "design/compilation/validated_compilation.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"

namespace norvex::platform {
class StagedOutputFile;
}

namespace norvex::design::compilation {

class CompilationIndex;

// A compiled view admitted before: `admitted`, whose first definition may have been handed on
// (then it is `first`). When the view a validation derives is that same view, its pages perhaps
// listed in another order, and the limits are those it was admitted under, the validation keeps
// that view (`first` moved back into it, its pages put in the derived order), takes its
// structural graph and net indexes over and its text stays proved (see validate_compilation).
struct EarlierViewAdmission {
  json_output::CompiledDefinition* first = nullptr;
  ValidatedCompiledView* admitted = nullptr;
};

// Whether a validation keeps the length of the compilation's text it proved
// (ValidatedCompilation::proved_text), for a caller that prints the compilation next and so
// writes it into a buffer of that size without a ceiling to meet again but the output's.
enum class ProvedText { Dropped, Kept };

// The retained-sources handle of the result is empty; its producer may set it. With `written`,
// the text is written there as it is proved, for a caller that publishes it: it is then kept
// (check_written_compilation_output), whatever `text` says.
compile_errors::GraphContractResult<ValidatedCompilation> validate_compilation(
    CompilationC0 compilation, const project::ContractLimits& limits, EarlierViewAdmission earlier = {},
    ProvedText text = ProvedText::Dropped, platform::StagedOutputFile* written = nullptr);

// Whether the text a validation wrote as it proved it meets the output ceiling
// ("output_too_large"), as take_compilation_c0_output would have it; the length is let go.
compile_errors::GraphContractResult<void> check_written_compilation_output(ValidatedCompilation& validated,
                                                                           const project::ContractLimits& limits);

// The text of a validated compilation under max_output_bytes ("output_too_large").
compile_errors::GraphContractResult<std::string> render_compilation_c0_output(const CompilationC0& compilation,
                                                                              const project::ContractLimits& limits);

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

}  // namespace norvex::design::compilation
