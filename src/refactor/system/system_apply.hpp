#pragma once

// The apply of a System plan: one fresh output folder outside the System's staging root (the
// one admission recorded) receives "UNVERIFIED.txt", then one candidate tree holding the PrjMbd,
// its members, its harness projects and every board with its dependencies, each file at its
// place below the staging root, written through the board refactor's staging writer and read
// back. The staged PrjMbd must name exactly the staged members; the candidate System is prepared
// again and must keep its membership and bindings; every board is verified by its own rule
// (edited boards their partitions and new values, untouched ones their baselines and source
// closures). Only then, and after the sources are found unchanged once more, is "VERIFIED.txt"
// published.
// Takes: the SystemEditPlan and the --output text. Gives: the candidate PrjMbd and the marker.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>

#include "refactor/refactor_error.hpp"
#include "refactor/source/admitted_project.hpp"
#include "refactor/system/system_edit_plan.hpp"

namespace norvex::refactor::system {

inline constexpr std::string_view kSystemUnverifiedText = "Isolated System candidate; not accepted until VERIFIED.txt exists.\n";
inline constexpr std::string_view kSystemVerifiedText =
    "Verified exact authored fields, all child partitions and System endpoint bindings. PCB/MBS synchronization was not "
    "performed.\n";
inline constexpr std::string_view kStagedFactsChanged = "Unrelated authored facts changed during common staging";
inline constexpr std::string_view kStagedFileChanged = "Unedited System/project file changed during staging";
inline constexpr std::string_view kStagedMembershipChanged = "Staged System partitions or exact endpoint bindings changed";
inline constexpr std::string_view kChildCandidateNoFolder = "Child candidate has no folder";
inline constexpr std::string_view kUntouchedPartitionsChanged = "Untouched child names or fixed-terminal partitions changed";
inline constexpr std::string_view kUntouchedClosureChanged = "Untouched child authored source closure changed";
inline constexpr std::string_view kUntouchedDependenciesChanged = "Untouched child dependency set/presence changed";
inline constexpr std::string_view kStagedContainerChanged = "Staged container membership changed";
inline constexpr std::string_view kStagedSectionChanged = "Staged member section changed";
inline constexpr std::string_view kStagedSystemNoFolder = "Staged System has no folder";
inline constexpr std::string_view kStagedUnprocessedChanged = "Missing unprocessed System member presence or reference changed";
inline constexpr std::string_view kStagedMemberUnresolved = "Staged member does not resolve";
inline constexpr std::string_view kStagedMemberElsewhere = "Staged member does not select the candidate files";
inline constexpr std::string_view kStagedHarnessChanged = "Staged Harness project declared files or absent references changed";

struct SystemApplyOutcome {
  std::filesystem::path candidate_project_path;
  std::filesystem::path verified_marker_path;
  std::uint64_t authored_edit_count = 0;
};

std::expected<SystemApplyOutcome, RefactorError> apply_system_refactor(const SystemEditPlan& plan, std::string_view output);

// The source-tree path at its place in the candidate.
std::expected<std::filesystem::path, RefactorError> relocate_to_candidate(const std::filesystem::path& path,
                                                                         const std::filesystem::path& staging_root,
                                                                         const std::filesystem::path& candidate_root);

// An untouched board's candidate admission against its source admission: the same local files
// and bytes, and its shared and absent dependencies at their relocated places.
std::expected<void, RefactorError> verify_untouched_child_closure(const AdmittedProject& source,
                                                                 const AdmittedProject& candidate,
                                                                 const std::filesystem::path& staging_root,
                                                                 const std::filesystem::path& candidate_root);

// The staged PrjMbd names exactly the admitted members, each on its candidate copy (or, for one
// absent at admission, still absent at its relocated place), harness projects with the same
// declared files and absent references.
std::expected<void, RefactorError> verify_staged_system_members(const AdmittedSystem& system,
                                                               const std::filesystem::path& candidate_root,
                                                               const std::filesystem::path& candidate_project);

}  // namespace norvex::refactor::system
