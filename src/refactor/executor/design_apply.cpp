/*
 * Turns a design edit plan into an isolated output folder whose marker file tells whether its
 * candidate was verified. Control runs from the output and source checks through folder creation
 * to staging, which writes the candidate, compiles it, compares it with the plan's predictions and
 * publishes the marker last. The StagingWriter made with the folder carries the held directory
 * through all later writes. Errors up to folder creation are forwarded as they are, while those
 * from staging are wrapped as unverified output. The only process-wide state is the test hook.
 */
#include "refactor/executor/design_apply.hpp"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "design/budgets.hpp"
#include "design/prepared.hpp"
#include "platform/directory_handle.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/invariant.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/source/harness_regeneration.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/source/preflight_recheck.hpp"
#include "refactor/source/staging_root.hpp"
#include "refactor/validation/authored_field_readback.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

namespace {

std::atomic<ApplyHook> apply_hook{nullptr};

void reached(ApplyPoint point, const fs::path& output) {
  // Loaded once into a local, so a reset to null from another thread cannot fall between the test
  // and the call.
  if (const ApplyHook hook = apply_hook.load(); hook != nullptr) hook(point, output);
}

std::unexpected<RefactorError> io(const platform::IoError& error) {
  return std::unexpected(RefactorError::from_io_error(error));
}

// Whether `path` or one of its ancestors is the folder `root` names, by device and inode: the
// same folder reached under another name (a bind mount) counts.
bool inside_by_identity(const fs::path& path, const platform::FileIdentity& root) {
  // Climbs from the path itself to the filesystem root: /a/b is tested as /a/b, /a and /. The
  // has_relative_path test ends the walk, since the parent of / is / again. A level whose identity
  // cannot be read, such as a folder not yet created, is passed over and its parent is tried.
  for (fs::path at = path;; at = at.parent_path()) {
    if (auto identity = platform::file_identity(at); identity && *identity == root) return true;
    if (!at.has_relative_path()) return false;
  }
}

bool inside_staging_root(const fs::path& path, const fs::path& staging_root) {
  // Comparing the paths comes first; the walk by identity is needed only when the names do not
  // show the nesting.
  if (relative_below(staging_root, path)) return true;
  const auto root = platform::file_identity(staging_root);
  return root && inside_by_identity(path, *root);
}

}  // namespace

void set_apply_hook(ApplyHook hook) { apply_hook.store(hook); }

// `reached` has internal linkage, so this is how code elsewhere reports a point to the same hook.
void notify_apply_point(ApplyPoint point, const fs::path& output_folder) { reached(point, output_folder); }

std::expected<fs::path, RefactorError> check_fresh_output_directory(std::string_view output, const fs::path& staging_root) {
  fs::path path(output);
  if (!path.is_absolute()) {
    auto current = platform::current_directory();
    if (!current) return io(current.error());
    path = *current / path;
  }
  // Dots are resolved before the disk is asked, so away/x/../result becomes away/result even when
  // x does not exist.
  path = normalize_path_lexically(path);
  std::vector<fs::path> missing;
  fs::path ancestor = path;
  // Finds the deepest ancestor that exists and collects the missing names from the leaf upwards.
  // For /w/out/new with only /w present, `missing` is {new, out} and `ancestor` is /w. If nothing
  // is missing the output exists already and is refused below.
  while (!platform::status_following_links(ancestor)) {
    if (!ancestor.has_relative_path()) return refusal(kOutputNoAncestor);
    missing.push_back(ancestor.filename());
    ancestor = ancestor.parent_path();
  }
  auto canonical = platform::canonical_path(ancestor);
  if (!canonical) return io(canonical.error());
  fs::path result = *canonical;
  // Only an existing path can be made canonical, so the missing names are put back afterwards, in
  // reverse: /w, then out, then new.
  for (auto part = missing.rbegin(); part != missing.rend(); ++part) result /= *part;
  // Tested on the resolved path and not on the one given: with alias linking to src, alias/new
  // becomes src/new and is refused as inside the sources.
  if (platform::status_following_links(result) || inside_staging_root(result, staging_root)) return refusal(kOutputNotFresh);
  return result;
}

std::expected<StagingWriter, RefactorError> create_output_folder(const fs::path& folder_path, const fs::path& staging_root,
                                                                std::string_view unverified_text) {
  const fs::path* const folder = &folder_path;
  // A filesystem root or an empty path has no last component to create.
  if (!folder->has_relative_path()) return refusal(kOutputNoParent);
  if (auto made = platform::create_directory_tree(folder->parent_path()); !made) return io(made.error());
  // One level only, so a folder that appeared since the freshness check fails here.
  if (auto made = platform::make_directory(*folder); !made) return io(made.error());
  // From here on only what the held folder reaches is written. The folder is checked once more
  // as it is now held: still where the check found it, outside the sources.
  auto held = platform::DirectoryHandle::open(*folder);
  if (!held) return io(held.error());
  auto now = platform::canonical_path(*folder);
  auto identity = held->identity();
  auto at_path = platform::file_identity(*folder);
  // `folder_path` must already be canonical, as check_fresh_output_directory returns it, or it
  // differs from `now` here. That comparison catches a link put in place of the folder or an
  // ancestor, and the identities catch a folder replaced between its creation and the open. A
  // reading that fails counts as not fresh.
  if (!now || !identity || !at_path || *now != *folder || *identity != *at_path || inside_staging_root(*now, staging_root)) {
    return refusal(kOutputNotFresh);
  }
  reached(ApplyPoint::OutputCreated, *folder);
  auto marker = held->create_or_truncate(kUnverifiedMarker);
  if (!marker) return io(marker.error());
  if (auto written = marker->write_all(unverified_text); !written) return io(written.error());
  if (auto closed = marker->close(); !closed) return io(closed.error());
  // The marker is written and closed before the writer is handed out, so a caller never stages
  // into an unmarked folder. The held directory moves into the writer.
  return StagingWriter(std::move(*held));
}

std::expected<CheckedDesignOutput, RefactorError> check_design_output(const DesignEditPlan& plan, std::string_view output) {
  // The root comes first because the output is judged against it. Nothing is written here, which
  // lets a run that applies nothing use the same check.
  auto root = find_common_staging_root(plan.admitted_project);
  if (!root) return platform::forward_error(root);
  auto folder = check_fresh_output_directory(output, *root);
  if (!folder) return platform::forward_error(folder);
  return CheckedDesignOutput{std::move(*root), std::move(*folder)};
}

std::expected<DesignApplyOutcome, RefactorError> apply_design_refactor(const DesignEditPlan& plan, std::string_view output) {
  auto checked = check_design_output(plan, output);
  if (!checked) return platform::forward_error(checked);
  // Comes before the folder is created, so a plan whose sources have changed leaves nothing on
  // disk.
  if (auto unchanged = check_sources_unchanged_since_preflight(plan.admitted_project); !unchanged) {
    return platform::forward_error(unchanged);
  }
  auto writer = create_output_folder(checked->folder, checked->staging_root, kUnverifiedText);
  if (!writer) return platform::forward_error(writer);
  auto staged = stage_design_candidate(plan, *writer);
  // The folder exists from here on and is not removed, so the error names it along with the cause.
  if (!staged) return std::unexpected(RefactorError::unverified_output(checked->folder, std::move(staged.error())));
  return staged;
}

std::expected<void, RefactorError> publish_verified_marker(StagingWriter& writer, std::string_view verified_text) {
  // Every candidate file was flushed as it was written; its folders are flushed now, before the
  // candidate can be accepted, and the output folder once more after the marker is renamed.
  if (auto synced = writer.sync_folders(); !synced) return platform::forward_error(synced);
  const platform::DirectoryHandle& output = writer.output();
  // The old marker goes before the new one is prepared, so the two never stand together by this
  // function's doing. A stop in between leaves neither, and without VERIFIED.txt the candidate is
  // not accepted.
  if (auto removed = output.remove_file(kUnverifiedMarker); !removed) return io(removed.error());
  auto pending = output.create_new(kPendingMarker);
  if (!pending) return io(pending.error());
  // Each step runs only if the one before it succeeded, so `written` keeps the first error. The
  // close in the failure branch discards its own result for the same reason.
  platform::IoResult<void> written = pending->write_all(verified_text);
  if (written) written = pending->sync();
  if (written) written = pending->close();
  if (!written) {
    (void)pending->close();
    return io(written.error());
  }
  reached(ApplyPoint::BeforeVerifiedRename, writer.output_path());
  if (auto renamed = output.rename_replace(kPendingMarker, kVerifiedMarker); !renamed) return io(renamed.error());
  // The rename changes an entry of the output folder, so the folder itself must be flushed for the
  // new name to last.
  if (auto synced = output.sync(); !synced) return io(synced.error());
  return {};
}

std::expected<DesignApplyOutcome, RefactorError> stage_design_candidate(const DesignEditPlan& plan, StagingWriter& writer) {
  const AdmittedProject& project = plan.admitted_project;
  const fs::path candidate(kCandidateFolder);
  if (auto made = writer.make_folder(candidate); !made) return platform::forward_error(made);
  auto root = find_common_staging_root(project);
  if (!root) return platform::forward_error(root);
  // Keeps the layout of the sources, so relative references still resolve inside the candidate.
  // With root /w and project /w/Board, the project goes to candidate/Board and /w/lib/x.PcbLib to
  // candidate/lib/x.PcbLib, where ..\lib\x.PcbLib finds it.
  const auto project_below_root = relative_below(*root, project.project_folder);
  if (!project_below_root) return refusal(kProjectOutsideRoot);
  const fs::path candidate_project = candidate / *project_below_root;
  // Taken from the same default limits that the compile below is given.
  const std::uint64_t limit = design::ContractLimits{}.max_input_bytes;

  for (const auto& [relative, bytes] : project.local_files) {
    const fs::path target = candidate_project / relative;
    if (!target.has_parent_path()) return refusal(kCandidateNoParent);
    const auto edited = plan.edited_documents.find(relative);
    // A file without edits is written from the bytes admitted with the plan, not copied from disk
    // again, and must read back identical.
    if (edited == plan.edited_documents.end()) {
      auto same = writer.write_and_read_back(target, bytes);
      if (!same) return platform::forward_error(same);
      if (!*same) return refusal(kUneditedFileChanged);
      continue;
    }
    // An edited sheet is parsed and saved through the sheet writer, so its bytes on disk need not
    // equal the planned ones. It is therefore reopened from disk and compared by its authored
    // facts.
    auto document = sch::schdoc::parse_schdoc_bytes(edited->second);
    if (!document) return std::unexpected(RefactorError::upstream(document.error()));
    if (auto saved = writer.save_sheet(target, *document); !saved) return platform::forward_error(saved);
    auto written = writer.read(target, limit);
    if (!written) return platform::forward_error(written);
    auto reopened = sch::schdoc::parse_schdoc_bytes(std::move(*written));
    if (!reopened) return std::unexpected(RefactorError::upstream(reopened.error()));
    auto facts = collect_authored_facts(*reopened);
    if (!facts) return platform::forward_error(facts);
    const auto predicted = plan.predicted_facts.find(relative);
    // Edited documents and predicted facts must share their keys; the lookup result is
    // dereferenced right after this.
    platform::check_invariant(predicted != plan.predicted_facts.end(), "every edited sheet has its predicted facts");
    if (!same_authored_facts(*facts, predicted->second)) return refusal(kStagedSheetChanged);
  }
  for (const auto& [path, bytes] : project.shared_dependencies) {
    const auto below = relative_below(*root, path);
    // An empty remainder means the dependency path is the root itself, which would make the
    // candidate folder the target file.
    if (!below || below->empty()) return refusal(kSharedOutsideRoot);
    const fs::path target = candidate / *below;
    if (!target.has_parent_path()) return refusal(kDependencyNoFolder);
    auto same = writer.write_and_read_back(target, bytes);
    if (!same) return platform::forward_error(same);
    if (!*same) return refusal(kSharedChangedDuringStaging);
  }
  reached(ApplyPoint::CandidateWritten, writer.output_path());

  // The candidate compiled from disk by the compiler entry of any project, then verified.
  const fs::path candidate_folder = writer.output_path() / candidate_project;
  const fs::path candidate_project_path = candidate_folder / project.project_file_name;
  auto compiled = design::prepare_project_design(candidate_project_path, "refactor-design",
                                                                  design::DesignLimits{},
                                                                  design::ContractLimits{});
  if (!compiled) return std::unexpected(RefactorError::upstream(compiled.error()));
  // Qualifies the candidate as well, so a compile that succeeds but reports errors stops here.
  if (auto kept = verify_net_partitions_unchanged(*compiled, plan.predicted_partitions); !kept) {
    return std::unexpected(std::move(kept.error()).about(candidate_project_path));
  }
  ReviewedFieldIntent intent;
  // Keyed by generic_string, so separators are forward slashes on every platform.
  for (const auto& [document, edits] : plan.document_edits) intent.emplace(document.generic_string(), edits);
  if (auto read_back = verify_authored_field_readback(compiled->source_trace.carrier_fields, candidate_folder, intent);
      !read_back) {
    return platform::forward_error(read_back);
  }
  // Given the path relative to the output folder, as this check goes through the writer and not
  // through an absolute path.
  if (auto harness = verify_harness_file_readback(project.sources, writer, candidate_project); !harness) {
    return platform::forward_error(harness);
  }
  // The sources may have changed while the candidate was written and compiled. A sheet appended to
  // in that time is refused here, before the marker can vouch for outdated content.
  if (auto unchanged = check_sources_unchanged_since_preflight(project); !unchanged) return platform::forward_error(unchanged);

  // Kept last, so no check can refuse the candidate once VERIFIED.txt is published.
  if (auto published = publish_verified_marker(writer, kVerifiedText); !published) return platform::forward_error(published);
  return DesignApplyOutcome{candidate_project_path, writer.output_path() / kVerifiedMarker, count_selected_field_edits(plan)};
}

}  // namespace norvex::refactor
