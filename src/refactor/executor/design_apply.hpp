#pragma once

// The apply of a board project's plan: one fresh output folder outside the sources receives
// "UNVERIFIED.txt", then the candidate tree (every file at its place relative to the staging
// root, written from the admitted or predicted bytes and read back), which is compiled from
// disk, verified and rechecked against the sources; only then is "VERIFIED.txt" published, by
// renaming a fully written and flushed "verification.pending". The user's tree is only read. A
// failure after the marker exists leaves the folder as it stands, reported as unverified.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>

#include "refactor/executor/design_edit_plan.hpp"
#include "refactor/refactor_error.hpp"
#include "refactor/source/staging_writer.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kOutputNotFresh = "Refactor output must be a fresh directory outside the source project";
inline constexpr std::string_view kOutputNoAncestor = "Output has no existing ancestor";
inline constexpr std::string_view kOutputNoParent = "Output has no parent";
inline constexpr std::string_view kProjectOutsideRoot = "Project folder is outside the staging root";
inline constexpr std::string_view kCandidateNoParent = "Candidate file has no parent";
inline constexpr std::string_view kStagedSheetChanged = "Unrelated authored facts changed while writing staged sheets";
inline constexpr std::string_view kUneditedFileChanged = "An unedited project file changed during staging";
inline constexpr std::string_view kSharedOutsideRoot = "Shared dependency is outside the staging root";
inline constexpr std::string_view kDependencyNoFolder = "Dependency has no folder";
inline constexpr std::string_view kSharedChangedDuringStaging = "Shared dependency changed during staging";

inline constexpr std::string_view kUnverifiedMarker = "UNVERIFIED.txt";
inline constexpr std::string_view kVerifiedMarker = "VERIFIED.txt";
inline constexpr std::string_view kPendingMarker = "verification.pending";
inline constexpr std::string_view kCandidateFolder = "candidate";
inline constexpr std::string_view kUnverifiedText = "Isolated candidate; not accepted until VERIFIED.txt exists.\n";
inline constexpr std::string_view kVerifiedText =
    "Verified exact authored fields and source-qualified fixed-terminal partitions. PCB synchronization was not performed.\n";

struct DesignApplyOutcome {
  std::filesystem::path candidate_project_path;
  std::filesystem::path verified_marker_path;
  std::uint64_t authored_edit_count = 0;
};

// The output folder to create: absolute, its existing part canonical, nothing there yet, and
// neither below the staging root nor inside it by device and inode (a bind mount or another
// alias of a folder of the sources).
std::expected<std::filesystem::path, RefactorError> check_fresh_output_directory(std::string_view output,
                                                                                 const std::filesystem::path& staging_root);

// The staging root of the plan's sources and the output folder checked against it, as the apply
// checks them before it writes; a run without --apply checks the same.
struct CheckedDesignOutput {
  std::filesystem::path staging_root;
  std::filesystem::path folder;
};
std::expected<CheckedDesignOutput, RefactorError> check_design_output(const DesignEditPlan& plan, std::string_view output);

std::expected<DesignApplyOutcome, RefactorError> apply_design_refactor(const DesignEditPlan& plan, std::string_view output);

// Writes the candidate into the output folder the writer holds (with "UNVERIFIED.txt" in it)
// and verifies it.
std::expected<DesignApplyOutcome, RefactorError> stage_design_candidate(const DesignEditPlan& plan, StagingWriter& writer);

// The checked fresh output folder created (its missing ancestors first, itself one level only),
// held, checked again as held, and given "UNVERIFIED.txt" with `unverified_text`.
std::expected<StagingWriter, RefactorError> create_output_folder(const std::filesystem::path& folder,
                                                                const std::filesystem::path& staging_root,
                                                                std::string_view unverified_text);
// The candidate's folders flushed, "UNVERIFIED.txt" removed, "verification.pending" written
// with `verified_text`, flushed and renamed to "VERIFIED.txt", the output folder flushed.
std::expected<void, RefactorError> publish_verified_marker(StagingWriter& writer, std::string_view verified_text);

// Points of the apply at which a test may act on the disk as another process could.
enum class ApplyPoint { OutputCreated, CandidateWritten, BeforeVerifiedRename };
using ApplyHook = void (*)(ApplyPoint point, const std::filesystem::path& output_folder);
// Process-wide, null by default.
void set_apply_hook(ApplyHook hook);
void notify_apply_point(ApplyPoint point, const std::filesystem::path& output_folder);

}  // namespace norvex::refactor
