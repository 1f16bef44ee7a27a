#pragma once

#include <string_view>
#include <vector>

#include "design/internal/compilation/native/native_context.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "design/project_file.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compilation {

inline constexpr std::string_view kBaseOnlyVariant =
    "Named variant parameter/change projection is not admitted; file preparation is base only.";
inline constexpr std::string_view kBoardNotSupplied = "PCB placement projection is not yet supplied by this file producer";

// The entry's name (its file stem), path and the project's parameters by name (the later of
// two of one name); no parameters without a project.
compile_errors::NativeCompilationResult<json_output::CompilationProject> project_facts(
    std::string_view entry_path, const project::PrjPcbProject* project);

// One base-only entry per project variant, named by its description.
compile_errors::NativeCompilationResult<std::vector<json_output::CompilationVariant>> variant_facts(
    const project::PrjPcbProject* project);

// The design source: the prepared view's entry path, compile context, fields, bindings and
// naming gaps, and the compile's diagnostics as rows naming their owners. The fields' and
// bindings' document keys, net refs and values are shared through `texts`.
compile_errors::NativeCompilationResult<json_output::CompilationDesignSource> design_source_facts(
    const NativeCompilationContext& context, core::SharedTextTable& texts);

void append_diagnostic_rows(std::vector<json_output::NativeDiagnostic>& rows, std::string_view owner_kind,
                            const std::string* owner_id, const std::vector<DesignDiagnostic>& diagnostics);

// Every declared board document once, reported as not yet supplied.
compile_errors::NativeCompilationResult<std::vector<json_output::CompilationBoard>> board_facts(
    std::string_view entry_folder, const project::PrjPcbProject* project);

}  // namespace norvex::design::internal::compilation
