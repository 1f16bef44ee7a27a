/*
 * Compiles an admitted project from the bytes in its record and opens no file itself. The sheets
 * are gathered in source order, each with its replacement if there is one, and then pass with the
 * project file and the companions through validation, loading and compiling. Each stage takes over
 * the result of the one before, and the first failure ends the run as an upstream error.
 */
#include "refactor/source/admitted_compile.hpp"

#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "design/budgets.hpp"
#include "design/compile.hpp"
#include "design/prepared.hpp"
#include "design/sources.hpp"

namespace norvex::refactor {

std::optional<std::string> admitted_companion_bytes(const AdmittedProject& project, std::string_view extension) {
  const auto found = project.companions.find(std::string(extension));
  if (found == project.companions.end()) return std::nullopt;
  // Admission stores a companion's bytes before it records the extension, so a recorded path is
  // present here.
  return project.local_files.at(found->second);
}

std::expected<design::PreparedDesign, RefactorError> compile_admitted_design(
    const AdmittedProject& project, const AdmittedFiles* replacements) {
  const design::DesignLimits limits{};
  std::vector<std::pair<std::string, std::string>> sources;
  core::reserve_bounded(sources, project.sources.size());
  for (const AdmittedSource& source : project.sources) {
    const std::string& admitted = project.local_files.at(source.path);  // admission holds every source
    // Without replacements this is an empty iterator that belongs to no map and may not be
    // compared with end(). The next line therefore tests the pointer first.
    const auto replaced = replacements != nullptr ? replacements->find(source.path) : AdmittedFiles::const_iterator{};
    const bool use_replacement = replacements != nullptr && replaced != replacements->end();
    sources.emplace_back(source.identity, use_replacement ? replaced->second : admitted);
  }
  auto bundle = design::validate_source_bundle(
      project.project_file_name, project.local_files.at(project.project_file_name), std::move(sources),
      admitted_companion_bytes(project, "PrjPcbStructure"), admitted_companion_bytes(project, "Annotation"), limits);
  if (!bundle) return std::unexpected(RefactorError::upstream(bundle.error()));
  auto loaded = design::load_project_source(std::move(*bundle), limits);
  if (!loaded) return std::unexpected(RefactorError::upstream(loaded.error()));
  // The compiler refuses a loaded design whose generated text is over its budget already.
  auto compiler = design::Compiler::from_loader(std::move(*loaded));
  if (!compiler) return std::unexpected(RefactorError::upstream(compiler.error()));
  auto compiled =
      design::compile_prepared_design(*compiler, kRefactorDesignLabel, design::ContractLimits{});
  if (!compiled) return std::unexpected(RefactorError::upstream(compiled.error()));
  return std::move(*compiled);
}

}  // namespace norvex::refactor
