/*
 * Turns board projects into the facts a field map is resolved against, and remembers what was read
 * for each. Admission comes first and the compile runs on what it returned; a successful pair is
 * stored under the canonical project path, while what a refused admission found goes to a separate
 * list. The later calls work from that state: the unchanged check and the lookups need an earlier
 * successful admission, and handing a project over removes it from both maps.
 */
#include "refactor/csv_input/admitted_field_map_services.hpp"

#include <optional>
#include <string>
#include <utility>

#include "core/checked_reserve.hpp"
#include "design/prepared.hpp"
#include "design/sources.hpp"
#include "platform/forward_error.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/source/preflight_recheck.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

CompiledFieldMapProject compiled_field_map_project(const design::prepared_design::PreparedDesign& prepared,
                                                   const fs::path& project_folder) {
  // Copies what it needs out of the compile, so the caller may move or drop the prepared design
  // afterwards.
  CompiledFieldMapProject out;
  out.project_folder = project_folder;
  for (const auto& net : prepared.source_trace.net_rows) {
    // A nameless net is kept with its reference and no name, so that fields which contribute to it
    // can still be matched by net reference.
    out.nets.push_back({net.net_ref, net.name.empty() ? std::nullopt : std::optional<std::string>(net.name)});
  }
  out.fields = prepared.source_trace.carrier_fields;
  out.coverage_gaps = prepared.source_trace.gap_texts;
  out.source_losses = design::source::source_loss_warnings(prepared.compiled_design.diagnostics);
  return out;
}

std::expected<CompiledFieldMapProject, RefactorError> AdmittedFieldMapServices::admit_and_compile(
    const fs::path& canonical_project) {
  // Filled through the pointer while admission runs, so it still holds the partial findings when
  // the call itself gives only an error.
  AdmittedProject found;
  auto admitted = admit_project_sources(canonical_project, max_input_bytes_, &found);
  if (!admitted) {
    refused_.push_back(std::move(found));
    return platform::forward_error(admitted);
  }
  // A compile failure returns before either map is written, so it adds neither an admitted nor a
  // refused entry.
  auto compiled = compile_admitted_design(*admitted);
  if (!compiled) return platform::forward_error(compiled);
  // Must be built before the two moves below, because it reads both the compile and the admitted
  // project folder.
  CompiledFieldMapProject out = compiled_field_map_project(*compiled, admitted->project_folder);
  // Admitting the same path again replaces the earlier entry, so later checks compare against the
  // newest admission.
  admitted_.insert_or_assign(canonical_project, std::move(*admitted));
  if (keep_compiles_) compiled_.insert_or_assign(canonical_project, std::move(*compiled));
  return out;
}

std::expected<fs::path, RefactorError> AdmittedFieldMapServices::resolve_project_source_path(
    const fs::path& project_folder, std::string_view reference) const {
  return refactor::resolve_project_source_path(project_folder, reference);
}

std::expected<void, RefactorError> AdmittedFieldMapServices::check_sources_unchanged(const fs::path& canonical_project) {
  const AdmittedProject* project = admitted(canonical_project);
  if (project == nullptr) return std::unexpected(RefactorError::rejected(kNotOnePrjPcb));  // never admitted here
  return check_sources_unchanged_since_preflight(*project, max_input_bytes_);
}

AdmittedFieldMapServices::AdmittedFieldMapServices(std::uint64_t max_input_bytes, bool keep_compiles)
    : max_input_bytes_(max_input_bytes), keep_compiles_(keep_compiles) {}

AdmittedFieldMapServices::~AdmittedFieldMapServices() = default;

std::optional<std::pair<AdmittedProject, design::prepared_design::PreparedDesign>>
AdmittedFieldMapServices::take_admitted_compile(const fs::path& canonical_project) {
  // Both entries are looked up before anything is moved. When either is absent, nothing is handed
  // over and the maps stay as they were.
  const auto compiled = compiled_.find(canonical_project);
  const auto admitted = admitted_.find(canonical_project);
  if (compiled == compiled_.end() || admitted == admitted_.end()) return std::nullopt;
  std::pair<AdmittedProject, design::prepared_design::PreparedDesign> out{std::move(admitted->second),
                                                                          std::move(compiled->second)};
  // The entries hold only moved-from values by now. Erasing them makes later lookups of this path
  // give null, and a later unchanged check is then rejected.
  admitted_.erase(admitted);
  compiled_.erase(compiled);
  return out;
}

std::vector<const AdmittedProject*> AdmittedFieldMapServices::admitted_projects() const {
  std::vector<const AdmittedProject*> out;
  core::reserve_bounded(out, admitted_.size() + refused_.size());
  // The pointers refer to the stored objects themselves. Those from the map last until that
  // project is handed over, but a later refused admission can reallocate the refused list and
  // invalidate the pointers into it.
  for (const auto& [path, project] : admitted_) out.push_back(&project);
  for (const AdmittedProject& project : refused_) out.push_back(&project);
  return out;
}

const AdmittedProject* AdmittedFieldMapServices::admitted(const fs::path& canonical_project) const {
  const auto found = admitted_.find(canonical_project);
  return found == admitted_.end() ? nullptr : &found->second;
}

}  // namespace norvex::refactor
