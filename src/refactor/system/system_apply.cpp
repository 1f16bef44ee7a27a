/*
 * Turns a System edit plan into a candidate tree on disk and proves it before marking it verified.
 * Control runs from the output folder checks through writing every source, checking the staged
 * PrjMbd and harness files, preparing the candidate System again and verifying each board, to the
 * final marker. The plan is read-only throughout and keyed by source-tree paths, so nearly every
 * comparison first moves a path from the staging root to the candidate root. The first failing
 * step returns its error and stops the run, and the marker is the last thing written, so its
 * presence means that every earlier step passed.
 */
#include "refactor/system/system_apply.hpp"

#include "design/budgets.hpp"
#include "design/prepared.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"
#include "multiboard/system/preparation.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/invariant.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/executor/design_apply.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/source/harness_project.hpp"
#include "refactor/source/harness_regeneration.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/source/staging_writer.hpp"
#include "refactor/system/source_inventory.hpp"
#include "refactor/validation/authored_field_readback.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::refactor::system {

namespace fs = std::filesystem;
namespace pm = multiboard::prjmbd;

namespace {

// Converts a platform error into an unexpected value that converts to any of the expected types
// returned here, whatever their value type.
std::unexpected<RefactorError> io(const platform::IoError& error) {
  return std::unexpected(RefactorError::from_io_error(error));
}

// Moves the keys to the candidate tree and copies the bytes, so the result compares directly with
// files read from there. One path that cannot be placed below the root fails the whole call.
std::expected<AdmittedFiles, RefactorError> relocate_files(const AdmittedFiles& files, const fs::path& root,
                                                           const fs::path& candidate_root) {
  AdmittedFiles out;
  for (const auto& [path, bytes] : files) {
    auto moved = relocate_to_candidate(path, root, candidate_root);
    if (!moved) return platform::forward_error(moved);
    out.emplace(std::move(*moved), bytes);
  }
  return out;
}

// The same move for paths without bytes, used for dependencies that were absent and so have only a
// name to compare.
std::expected<AdmittedPaths, RefactorError> relocate_paths(const AdmittedPaths& paths, const fs::path& root,
                                                           const fs::path& candidate_root) {
  AdmittedPaths out;
  for (const fs::path& path : paths) {
    auto moved = relocate_to_candidate(path, root, candidate_root);
    if (!moved) return platform::forward_error(moved);
    out.insert(std::move(*moved));
  }
  return out;
}

// Every admitted source written at its place below the candidate folder (relative to the output
// folder), edited sheets by the schematic writer and checked by their facts, the rest from the
// admitted bytes and read back.
std::expected<void, RefactorError> write_candidate_sources(const SystemEditPlan& plan, StagingWriter& writer,
                                                          const fs::path& candidate) {
  const AdmittedSystem& system = plan.admitted_system;
  for (const auto& [path, bytes] : system.sources) {
    auto relative = relative_to_staging_root(system.staging_root, path);
    if (!relative) return platform::forward_error(relative);
    // Stays relative to the output folder, because that is how the writer is addressed.
    const fs::path target = candidate / *relative;
    if (!target.has_parent_path()) return refusal(kCandidateNoParent);
    const auto edited = plan.edited_documents.find(path);
    if (edited == plan.edited_documents.end()) {
      // An error means that the write or the read failed, while a false value means that the bytes
      // read back differ. Both stop the staging.
      auto same = writer.write_and_read_back(target, bytes);
      if (!same) return platform::forward_error(same);
      if (!*same) return refusal(kStagedFileChanged);
      continue;
    }
    // An edited sheet is parsed from the planned bytes and saved again by the writer, so its file
    // need not match those bytes. It is therefore read back, parsed and compared by authored facts
    // instead.
    auto document = sch::schdoc::parse_schdoc_bytes(edited->second);
    if (!document) return std::unexpected(RefactorError::upstream(document.error()));
    if (auto saved = writer.save_sheet(target, *document); !saved) return saved;
    auto written = writer.read(target, system.max_input_bytes);
    if (!written) return platform::forward_error(written);
    auto reopened = sch::schdoc::parse_schdoc_bytes(std::move(*written));
    if (!reopened) return std::unexpected(RefactorError::upstream(reopened.error()));
    auto facts = collect_authored_facts(*reopened);
    if (!facts) return platform::forward_error(facts);
    const auto predicted = plan.predicted_facts.find(path);
    // A missing entry would be a mistake in building the plan and not bad input, hence an
    // invariant and not a refusal.
    platform::check_invariant(predicted != plan.predicted_facts.end(), "every edited document has its predicted facts");
    if (!same_authored_facts(*facts, predicted->second)) return refusal(kStagedFactsChanged);
  }
  return {};
}

// Each board in the order of its expected partitions, by its own rule.
std::expected<void, RefactorError> verify_candidate_children(const SystemEditPlan& plan,
                                                            const multiboard::project::PreparedSystem& candidate_system,
                                                            const fs::path& candidate_root) {
  const AdmittedSystem& system = plan.admitted_system;
  // The lookup below uses canonical paths, so each relocated board path is made canonical before
  // it is searched for.
  auto definitions = collect_child_project_definitions(candidate_system);
  if (!definitions) return platform::forward_error(definitions);
  for (const auto& [child_path, expected] : plan.expected_partitions) {
    auto relocated = relocate_to_candidate(child_path, system.staging_root, candidate_root);
    if (!relocated) return platform::forward_error(relocated);
    auto candidate_path = canonical_host_path(*relocated);
    if (!candidate_path) return platform::forward_error(candidate_path);
    // Points either into the prepared System or into own. The optional is declared outside the
    // branch so that a board compiled there stays alive until the end of this iteration.
    const design::PreparedDesign* compiled = nullptr;
    std::optional<design::PreparedDesign> own;
    if (const auto found = definitions->find(*candidate_path); found != definitions->end()) {
      compiled = &found->second->design;
    } else {
      // A board with expected partitions but no definition in the prepared System is compiled by
      // itself, so it is still checked and not skipped.
      auto fresh = design::prepare_project_design(*candidate_path, "refactor-design",
                                                                   design::DesignLimits{},
                                                                   design::ContractLimits{});
      if (!fresh) return std::unexpected(RefactorError::upstream(fresh.error()));
      own.emplace(std::move(*fresh));
      compiled = &*own;
    }
    // Finds the edit plan for this board, if it has one. Two paths count as equal when neither
    // sorts before the other, the same ordering that keys the admitted child projects.
    const DesignEditPlan* edited = nullptr;
    for (const DesignEditPlan& child_plan : plan.child_edit_plans) {
      if (!PathComponentLess{}(child_plan.admitted_project.project_path, child_path) &&
          !PathComponentLess{}(child_path, child_plan.admitted_project.project_path)) {
        edited = &child_plan;
        break;
      }
    }
    // An edited board must keep its net partitions and show the new field values. It skips the
    // baseline checks below, since its sources are meant to differ.
    if (edited != nullptr) {
      if (auto kept = verify_net_partitions_unchanged(*compiled, expected); !kept) {
        return std::unexpected(std::move(kept.error()).about(*candidate_path));
      }
      if (!candidate_path->has_parent_path()) return refusal(kChildCandidateNoFolder);
      // Maps each document's path, written with forward slashes, to its planned edits. The
      // readback gets the candidate board's own folder, so it looks at the staged sheets and not
      // at the sources.
      ReviewedFieldIntent intent;
      for (const auto& [document, edits] : edited->document_edits) intent.emplace(document.generic_string(), edits);
      if (auto read_back =
              verify_authored_field_readback(compiled->source_trace.carrier_fields, candidate_path->parent_path(), intent);
          !read_back) {
        return read_back;
      }
      continue;
    }
    const auto baseline = plan.untouched_baselines.find(child_path);
    // Without a baseline there is nothing more to compare with, so an unedited board of this kind
    // is held to its net partitions alone.
    if (baseline == plan.untouched_baselines.end()) {
      if (auto kept = verify_net_partitions_unchanged(*compiled, expected); !kept) {
        return std::unexpected(std::move(kept.error()).about(*candidate_path));
      }
      continue;
    }
    // A board with a baseline is admitted afresh from the candidate tree. Its sources are compared
    // first, so a changed file is reported as such before any difference it causes in the compiled
    // design.
    auto candidate_admission = admit_project_sources(*candidate_path, system.max_input_bytes);
    if (!candidate_admission) return platform::forward_error(candidate_admission);
    // The at() call throws for an unknown key, so a board path with a baseline must also be an
    // admitted child project.
    if (auto closed = verify_untouched_child_closure(system.child_projects.at(child_path), *candidate_admission,
                                                     system.staging_root, candidate_root);
        !closed) {
      return closed;
    }
    auto recompiled = compile_admitted_design(*candidate_admission);
    if (!recompiled) return platform::forward_error(recompiled);
    if (auto same = verify_untouched_child_baseline(baseline->second, *recompiled); !same) return same;
    // Uses the design compiled earlier, not the one just recompiled from the admission. Both
    // results must therefore agree with the plan, one through the baseline and the other through
    // the partitions.
    if (collect_net_partitions(compiled_net_rows(*compiled)) != expected) return refusal(kUntouchedPartitionsChanged);
  }
  return {};
}

// Runs after the output folder exists. All writing of sources comes before the first check,
// because the PrjMbd can only resolve its members once they are in place.
std::expected<SystemApplyOutcome, RefactorError> stage_system_candidate(const SystemEditPlan& plan, StagingWriter& writer) {
  const AdmittedSystem& system = plan.admitted_system;
  const fs::path candidate("candidate");
  // The same folder under two names: candidate is relative for calls to the writer, candidate_root
  // includes the output path for code that opens files directly.
  const fs::path candidate_root = writer.output_path() / candidate;
  if (auto made = writer.make_folder(candidate); !made) return platform::forward_error(made);
  if (auto written = write_candidate_sources(plan, writer, candidate); !written) return platform::forward_error(written);
  auto project_below = relative_to_staging_root(system.staging_root, system.project_path);
  if (!project_below) return platform::forward_error(project_below);
  const fs::path candidate_project = candidate_root / *project_below;
  // Announced after the last source is written and before the first check of the whole tree, so a
  // change made to the tree at this point comes ahead of those checks.
  notify_apply_point(ApplyPoint::CandidateWritten, writer.output_path());

  if (auto members = verify_staged_system_members(system, candidate_root, candidate_project); !members) {
    return platform::forward_error(members);
  }
  // Each board's harness files are read back at the place where its project folder lands below the
  // candidate.
  for (const auto& [path, child] : system.child_projects) {
    auto folder = relative_to_staging_root(system.staging_root, child.project_folder);
    if (!folder) return platform::forward_error(folder);
    if (auto harness = verify_harness_file_readback(child.sources, writer, candidate / *folder); !harness) {
      return platform::forward_error(harness);
    }
  }
  // Prepares the System from the staged files themselves, so the membership and board checks below
  // judge what is on disk and not what the plan holds in memory.
  auto prepared = multiboard::system::open_and_prepare_system(candidate_project);
  if (!prepared) return std::unexpected(RefactorError::upstream(prepared.error()));
  if (auto inventory = admit_system_source_inventory(*prepared); !inventory) return platform::forward_error(inventory);
  auto membership = collect_system_membership(*prepared, candidate_root);
  if (!membership) return platform::forward_error(membership);
  if (*membership != plan.expected_membership) return refusal(kStagedMembershipChanged);
  if (auto children = verify_candidate_children(plan, *prepared, candidate_root); !children) {
    return platform::forward_error(children);
  }
  // The last step before the marker. A source edited while the candidate was being built and
  // checked ends the run here, and the marker is not published.
  if (auto unchanged = check_system_unchanged_since_preflight(system); !unchanged) return platform::forward_error(unchanged);
  if (auto published = publish_verified_marker(writer, kSystemVerifiedText); !published) {
    return platform::forward_error(published);
  }
  return SystemApplyOutcome{candidate_project, writer.output_path() / kVerifiedMarker, plan.authored_edit_count};
}

}  // namespace

// Keeps the part below the staging root and puts it under the candidate root: with roots /s and
// /out/candidate, /s/Boards/a.SchDoc becomes /out/candidate/Boards/a.SchDoc. This only computes a
// path, it does not ask whether a file is there.
std::expected<fs::path, RefactorError> relocate_to_candidate(const fs::path& path, const fs::path& staging_root,
                                                            const fs::path& candidate_root) {
  auto relative = relative_to_staging_root(staging_root, path);
  if (!relative) return platform::forward_error(relative);
  return candidate_root / *relative;
}

std::expected<void, RefactorError> verify_untouched_child_closure(const AdmittedProject& source, const AdmittedProject& candidate,
                                                                 const fs::path& staging_root, const fs::path& candidate_root) {
  // Local files are compared without relocation, so their keys must not depend on which tree they
  // came from. Shared and absent dependencies do depend on it and are moved first.
  if (source.local_files != candidate.local_files) return refusal(kUntouchedClosureChanged);
  auto shared = relocate_files(source.shared_dependencies, staging_root, candidate_root);
  if (!shared) return platform::forward_error(shared);
  auto absent = relocate_paths(source.unprocessed_dependencies, staging_root, candidate_root);
  if (!absent) return platform::forward_error(absent);
  // Whole collections are compared, so a dependency that was absent and now exists, or the
  // reverse, is refused just like changed bytes.
  if (candidate.shared_dependencies != *shared || candidate.unprocessed_dependencies != *absent) {
    return refusal(kUntouchedDependenciesChanged);
  }
  return {};
}

std::expected<void, RefactorError> verify_staged_system_members(const AdmittedSystem& system, const fs::path& candidate_root,
                                                               const fs::path& candidate_project) {
  auto staged = pm::open_prjmbd(candidate_project);
  if (!staged) return io(staged.error());
  // Only visible members count, as in the loop below. With five admitted members, a sixth visible
  // one is refused here, while a renamed section keeps the count at five and is caught by the
  // lookup.
  std::size_t counted = 0;
  for (const pm::PrjMbdMember& member : staged->members) counted += member.visible ? 1 : 0;
  if (counted != system.members.size()) return refusal(kStagedContainerChanged);
  for (const pm::PrjMbdMember& member : staged->members) {
    if (!member.visible) continue;
    const auto admitted = system.members.find(member.section);
    if (admitted == system.members.end()) return refusal(kStagedSectionChanged);
    const fs::path& admitted_path = admitted->second;
    // A member absent at admission has no file to resolve, so its reference is rebuilt from text.
    // With the PrjMbd in /out/candidate, System\Parts.BomDoc becomes
    // /out/candidate/System/Parts.BomDoc, which must match the relocated path and still not exist.
    if (system.unprocessed_dependencies.contains(admitted_path)) {
      auto expected = relocate_to_candidate(admitted_path, system.staging_root, candidate_root);
      if (!expected) return platform::forward_error(expected);
      if (!candidate_project.has_parent_path()) return refusal(kStagedSystemNoFolder);
      const fs::path reference = normalize_path_lexically(candidate_project.parent_path() / forward_slashes(member.document_path));
      if (!same_host_path(reference, *expected)) return refusal(kStagedUnprocessedChanged);
      auto exists = path_exists(reference);
      if (!exists) return io(exists.error());
      if (*exists) return refusal(kStagedUnprocessedChanged);
      continue;
    }
    // A match that differs only in case is accepted as resolved. Whether it is the right file is
    // decided by the canonical paths below.
    const bool found = member.resolution == pm::MemberResolution::exact ||
                       member.resolution == pm::MemberResolution::case_insensitive;
    if (!found || !member.resolved_path) return refusal(kStagedMemberUnresolved);
    auto staged_path = canonical_host_path(fs::path(*member.resolved_path));
    if (!staged_path) return platform::forward_error(staged_path);
    auto relocated = relocate_to_candidate(admitted_path, system.staging_root, candidate_root);
    if (!relocated) return platform::forward_error(relocated);
    auto expected = canonical_host_path(*relocated);
    if (!expected) return platform::forward_error(expected);
    // Both sides are canonical, so different spellings of one file compare equal, while a
    // reference that leads back into the source tree or to another copy is refused.
    if (*staged_path != *expected) return refusal(kStagedMemberElsewhere);
    if (member.kind != pm::PrjMbdMemberKind::harness_project) continue;
    // The source harness project is read again from disk under the same size limit as the staged
    // one, and its result is relocated before the comparison. Files are compared with their bytes,
    // absent references by path alone.
    auto source_harness = read_harness_project_dependencies(admitted_path, system.max_input_bytes);
    if (!source_harness) return platform::forward_error(source_harness);
    auto staged_harness = read_harness_project_dependencies(fs::path(*member.resolved_path), system.max_input_bytes);
    if (!staged_harness) return platform::forward_error(staged_harness);
    auto files = relocate_files(source_harness->files, system.staging_root, candidate_root);
    if (!files) return platform::forward_error(files);
    auto absent = relocate_paths(source_harness->unprocessed_dependencies, system.staging_root, candidate_root);
    if (!absent) return platform::forward_error(absent);
    if (staged_harness->files != *files || staged_harness->unprocessed_dependencies != *absent) {
      return refusal(kStagedHarnessChanged);
    }
  }
  return {};
}

std::expected<SystemApplyOutcome, RefactorError> apply_system_refactor(const SystemEditPlan& plan, std::string_view output) {
  const AdmittedSystem& system = plan.admitted_system;
  // The staging root admission recorded, not one found again.
  auto folder = check_fresh_output_directory(output, system.staging_root);
  if (!folder) return platform::forward_error(folder);
  // Checked before the folder is created, so a plan that has gone stale fails without leaving any
  // output behind.
  if (auto unchanged = check_system_unchanged_since_preflight(system); !unchanged) return platform::forward_error(unchanged);
  auto writer = create_output_folder(*folder, system.staging_root, kSystemUnverifiedText);
  if (!writer) return platform::forward_error(writer);
  auto staged = stage_system_candidate(plan, *writer);
  // From here on the output folder exists, so a failure is wrapped together with its path to tell
  // the caller that an unverified candidate remains there.
  if (!staged) return std::unexpected(RefactorError::unverified_output(*folder, std::move(staged.error())));
  return staged;
}

}  // namespace norvex::refactor::system
