/*
 * Turns the entry path, the project file and the prepared design source into the fact rows of the
 * compilation output. Each builder works on its own and returns either its rows or an error; the
 * only state handed in for sharing is the text table used for the design source. A null project is
 * not an error: it gives facts without parameters and empty lists of variants and boards. A
 * refused reservation is passed on as the result, and the rows made so far are dropped with it.
 */
#include "design/internal/compilation/native/project_facts.hpp"

#include <algorithm>
#include <filesystem>

#include "core/unicode_text.hpp"
#include "design/internal/compilation/native/native_reserve.hpp"
#include "design/internal/compilation/native/known_components.hpp"
#include "design/internal/compilation/native/row_texts.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/project/project_documents.hpp"
#include "design/internal/project/project_parameters.hpp"
#include "design/internal/project/project_variants.hpp"

namespace norvex::design::internal::compilation {

namespace jo = json_output;

compile_errors::NativeCompilationResult<jo::CompilationProject> project_facts(std::string_view entry_path,
                                                                             const project::PrjPcbProject* project) {
  jo::CompilationProject facts;
  if (project) {
    auto rows = project::project_parameter_rows(*project);
    // A project whose parameters cannot be read fails the whole call; the reader's error is moved
    // in as the input error, so its details are kept.
    if (!rows) return std::unexpected(compile_errors::NativeCompilationError{compile_errors::NativeCompilationError::Input{std::move(rows.error())}});
    std::vector<std::pair<std::string, std::string>> pairs;
    if (auto reserved = reserve_native_rows(pairs, rows->size(), "compilation_facts", "project_parameters");
        !reserved) {
      return platform::forward_error(reserved);
    }
    // The pairs keep the order of the rows, which decides the value when a name occurs twice. The
    // rows are moved from and must not be read afterwards.
    for (auto& row : *rows) pairs.emplace_back(std::move(row.name), std::move(row.value));
    facts.parameters = jo::StringMap::from_entries(std::move(pairs));
  }
  const std::string name = std::filesystem::path(entry_path).filename().string();
  if (!name.empty()) {
    // Only the last extension is cut: "main.v2.PrjPcb" gives "main.v2". A name without a point, or
    // with its only point in front as in ".main", is kept whole, so the stem is not empty.
    const std::size_t point = name.rfind('.');
    const std::string stem = point == std::string::npos || point == 0 ? name : name.substr(0, point);
    // The name and the path are checked separately, and one that is not valid UTF-8 is left unset
    // rather than failing the call. A bad byte in a folder name drops the path but keeps the name.
    if (core::is_valid_utf8(stem)) facts.name = stem;
  }
  if (core::is_valid_utf8(entry_path)) facts.entry_path = std::string(entry_path);
  return facts;
}

compile_errors::NativeCompilationResult<std::vector<jo::CompilationVariant>> variant_facts(
    const project::PrjPcbProject* project) {
  std::vector<jo::CompilationVariant> variants;
  if (!project) return variants;
  auto listed = project::project_variant_list(*project);
  if (!listed) return std::unexpected(compile_errors::NativeCompilationError{compile_errors::NativeCompilationError::Input{std::move(listed.error())}});
  if (auto reserved = reserve_native_rows(variants, listed->size(), "compilation_facts", "compilation_variants");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // Only the description comes from the project; the two lists after it stay empty, and
  // kBaseOnlyVariant goes into the row as the reason.
  for (const auto& v : *listed) variants.push_back({v.description, {}, {}, {{std::nullopt, std::string(kBaseOnlyVariant)}}});
  return variants;
}

// Adds to the rows already there, so it can be called repeatedly on one list. A null owner_id
// gives rows without an owner id; otherwise the id is copied, and the pointer is needed only
// during the call.
void append_diagnostic_rows(std::vector<jo::NativeDiagnostic>& rows, std::string_view owner_kind,
                            const std::string* owner_id, const std::vector<DesignDiagnostic>& diagnostics) {
  for (const DesignDiagnostic& d : diagnostics) {
    rows.push_back({std::string(diagnostic_severity_name(d.severity)), d.code, d.message, std::string(owner_kind),
                    owner_id ? std::optional<std::string>(*owner_id) : std::nullopt, d.source_id});
  }
}

compile_errors::NativeCompilationResult<jo::CompilationDesignSource> design_source_facts(
    const NativeCompilationContext& context, core::SharedTextTable& texts) {
  // The definition's source must be set and hold a DesignSource; std::get throws for any other
  // alternative.
  const auto& view = std::get<jo::DesignSource>(*context.design_definition.source);
  jo::CompilationDesignSource source;
  source.entry_path = view.project_path;
  source.compile_context = view.compile_context;
  const auto& graph = view.schematic_graph;
  if (auto reserved = reserve_native_rows(source.fields, graph.fields.size(), "compilation_facts", "authored_fields");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // The rows are made in their places: the room for every one is reserved up front, and a
  // refusal drops the whole source.
  for (const auto& field : graph.fields) {
    // The reference is used only until the next field is added, while its contexts are filled in
    // place.
    jo::CompilationAuthoredField& copy =
        source.fields.emplace_back(field.source_key, field.field, row_text(texts, field.raw_value));
    if (auto reserved = reserve_native_rows(copy.contexts, field.contexts.size(), "compilation_facts",
                                            "authored_field_contexts");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const auto& c : field.contexts) {
      copy.contexts.push_back({row_text(texts, c.physical_document_key), row_text(texts, c.net_ref),
                               row_text(texts, c.effective_value), c.removed});
    }
  }
  if (auto reserved = reserve_native_rows(source.source_bindings, graph.source_bindings.size(), "compilation_facts",
                                          "source_bindings");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto& b : graph.source_bindings) {
    source.source_bindings.emplace_back(b.source_key, row_text(texts, b.physical_document_key), b.targets, b.issues);
  }
  source.naming_gaps = graph.naming_gaps;
  auto& rows = source.diagnostics;
  // The order of these calls is the order of the output rows: compile, annotation, then the owner
  // kinds as listed below. The first two belong to no single row, hence the null id.
  append_diagnostic_rows(rows, "compile", nullptr, context.compile_diagnostics);
  append_diagnostic_rows(rows, "annotation", nullptr, context.annotation_diagnostics);
  // The table points at the context's lists instead of copying them. A further owner kind needs
  // only another entry here.
  const std::pair<std::string_view, const std::vector<DiagnosedRow>*> owners[] = {
      {"logical_document", &context.logical_documents_diagnosed},
      {"physical_document", &context.physical_documents_diagnosed},
      {"sheet_symbol", &context.sheet_symbols_diagnosed},
      {"component", &context.components_diagnosed},
      {"net", &context.nets_diagnosed}};
  for (const auto& [kind, list] : owners) {
    for (const DiagnosedRow& row : *list) append_diagnostic_rows(rows, kind, &row.id, row.diagnostics);
  }
  return source;
}

compile_errors::NativeCompilationResult<std::vector<jo::CompilationBoard>> board_facts(
    std::string_view entry_folder, const project::PrjPcbProject* project) {
  std::vector<jo::CompilationBoard> boards;
  if (!project) return boards;
  SeenTexts listed;
  for (const project::ProjectDocument* document : project::project_pcb_documents(*project)) {
    // One board without a path fails the whole call; it is not skipped.
    if (document->document_path.empty()) return std::unexpected(selection_failure("declared board path unavailable"));
    std::string declared(document->document_path);
    // Backslashes separate folders only on Windows, so "pcb\\main.PcbDoc" becomes
    // "pcb/main.PcbDoc" before it is joined.
    std::replace(declared.begin(), declared.end(), '\\', '/');
    // If the declared path is absolute, the join drops the entry folder and keeps the declared
    // path alone.
    const std::string joined = (std::filesystem::path(entry_folder) / std::filesystem::path(declared)).string();
    std::string path = core::utf8_lossy(joined);
    // Repeats are judged by the joined UTF-8 text, and the first one keeps its place. The path is
    // not normalised here, so "a.PcbDoc" and "x/../a.PcbDoc" are different texts.
    if (!listed.insert(path)) continue;
    boards.push_back(jo::UnavailableBoard{std::move(path), std::string(kBoardNotSupplied)});
  }
  return boards;
}

}  // namespace norvex::design::internal::compilation
