#pragma once

// The compile command's road from one SchDoc or PrjPcb on disk to its checked compilation, run
// as a table of named steps: the limits checked and the input resolved, loaded by its kind, its
// compiler made, the design prepared against its files, then realized as one Design definition
// and validated.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "design/compilation.hpp"
#include "design/internal/compilation/compilation_validation.hpp"
#include "design/errors.hpp"
#include "design/internal/prepared_design/page_graph.hpp"
#include "design/budgets.hpp"
#include "sch/storage/auxiliary_stream.hpp"

// Named here, defined where they are made: a caller of the road needs none of them whole.
namespace norvex::sch::schdoc {
class SharedStorageRows;
}  // namespace norvex::sch::schdoc

namespace norvex::design::internal::prepared_design {
struct PreparedDesign;
struct PreparedGraphicsCapture;
}  // namespace norvex::design::internal::prepared_design

namespace norvex::design::internal::source_document_export {
struct SchematicTextRecord;
}  // namespace norvex::design::internal::source_document_export

namespace norvex::design::internal::compilation {

struct NativeCompilationContext;

// What keeps a compilation made from files tied to them: the capture of its prepared design,
// with the compiler that owns the loaded sources.
struct RetainedSources {
  std::shared_ptr<const prepared_design::PreparedGraphicsCapture> capture;
};

inline constexpr std::string_view kCompilationInputKind = "compilation file input must be SchDoc or PrjPcb";

// Whether a file name names a SchDoc ("schdoc") or a PrjPcb ("prjpcb"), ignoring ASCII case;
// anything else fails with "compilation file input must be SchDoc or PrjPcb".
compile_errors::NativeCompilationResult<std::string_view> compilation_input_kind(std::string_view file_name);

// The context of a prepared design's native compilation, from a design prepared against its
// files: its source selectors, Design definition, entry path and folder, project, logical
// documents, document owner table and the handle on its owned loader, the component rows with
// the proofs of its components, terminals and nets, and the source rows its partitions traced.
compile_errors::NativeCompilationResult<NativeCompilationContext> native_compilation_context(
    const prepared_design::PreparedDesign& prepared);

// The context of the prepared design, then its realization, validated under the limits.
compile_errors::NativeCompilationResult<ValidatedCompilation> run_native_compilation(
    const prepared_design::PreparedDesign& prepared, const project::ContractLimits& contract_limits);

// `pictures` says how the sheets' pictures are read: inflated only for a road that draws the
// pages, so that a compile alone never holds them; a road that skips them keeps no sheet's stored
// streams past its load either (such a road writes no sheet back). `text` says whether the result keeps the text
// its validation proved, for a road that prints it (take_compilation_c0_output); `written`, where
// that validation writes the text as it proves it, for a road that publishes it
// (check_written_compilation_output). `graph` says whether the compiled schematic graph stays for
// the drawing of the pages or goes once the compilation has read it, for a road that draws none.
// `shared_storage` shares the inflated pictures with another reader of the sheets in the run.
compile_errors::NativeCompilationResult<ValidatedCompilation> compile_entry_file(
    const std::filesystem::path& input, const project::DesignLimits& design_limits,
    const project::ContractLimits& contract_limits, sch::RowBodies pictures = sch::RowBodies::Skipped,
    ProvedText text = ProvedText::Dropped, platform::StagedOutputFile* written = nullptr,
    prepared_design::PageGraph graph = prepared_design::PageGraph::Captured,
    sch::schdoc::SharedStorageRows* shared_storage = nullptr);

// The notes, text frames and labels of one schematic document of a compilation made from files,
// under the smaller of the given limits and those the compilation was validated under.
compile_errors::SourceExportResult<std::vector<source_document_export::SchematicTextRecord>>
export_compilation_source_document(const ValidatedCompilation& compilation, std::string_view document_path,
                                   const project::ContractLimits& contract_limits);

}  // namespace norvex::design::internal::compilation
