#pragma once

// Every file of a review bundle reaches the disk here: staged beside its destination under a
// new name, flushed, and renamed over the destination. What may be replaced is fenced by name
// (the three owned files, or a path of the current plan), by type (the destination is missing or
// a regular file) and by route (every folder between the bundle root and the destination is a
// real folder). The route is walked from a descriptor of the bundle root, one folder at a time
// and never through a link, and the staging, the second look at the destination and the rename
// all happen in the destination folder's descriptor: a folder swapped for a link after the walk
// cannot redirect the write. Nothing is deleted but the publication's own staged file, and the
// files of an earlier bundle that a new run does not write again (removed the same way).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "design_review/review_error.hpp"
#include "platform/directory_handle.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::design_review::publication {

inline constexpr std::string_view kManifestFile = "design_review_manifest.json";
inline constexpr std::string_view kCompilationFile = "compilation.json";
inline constexpr std::string_view kReadmeFile = "README.md";

// Relative bundle paths compared byte for byte.
using ReviewPathSet = std::set<std::string, std::less<>>;

// A portable, nonempty, relative path of plain segments joined by "/"; otherwise "Review output
// paths must be portable nonempty relative paths".
ReviewResult<void> check_review_output_path(std::string_view relative);

// The bundle root, held open for the whole review.
class ReviewOutputRoot {
 public:
  // The output path made absolute by text (links not resolved) and walked from the file system's
  // root: each missing folder is created, one level, and every folder on the way must be a real
  // folder ("Review output must traverse only real directories: {}").
  static ReviewResult<ReviewOutputRoot> prepare(const std::filesystem::path& output);

  const std::filesystem::path& path() const { return handle_.path(); }
  const platform::DirectoryHandle& handle() const { return handle_; }
  // Whether the walk made the bundle root itself.
  bool created() const { return created_; }

  // The folder of `relative`'s last segment, walked from the root through real folders only;
  // each missing folder is created when `create` is set, else its absence is the I/O error.
  ReviewResult<platform::DirectoryHandle> folder_of(std::string_view relative, bool create) const;

  // The files of an earlier bundle that this root's publications replace, held until a thread
  // that closes them lets them go (`close_until_ended`), or until the root goes.
  platform::ReplacedFiles& replaced_files() const { return *replaced_; }
  // The folders this root's publications renamed in, flushed each once before the manifest that
  // lists what they hold is written.
  platform::FolderFlushes& folder_flushes() const { return *flushes_; }
  // The files this root's publications stage, flushed on a thread of their own while one runs
  // (`flush_until_ended`), each before it is renamed.
  platform::FileFlushes& file_flushes() const { return *file_flushes_; }

  ReviewOutputRoot(ReviewOutputRoot&&) noexcept;
  ReviewOutputRoot& operator=(ReviewOutputRoot&&) noexcept;
  ~ReviewOutputRoot();

 private:
  ReviewOutputRoot(platform::DirectoryHandle handle, bool created);
  platform::DirectoryHandle handle_;
  bool created_ = false;
  std::unique_ptr<platform::ReplacedFiles> replaced_;
  std::unique_ptr<platform::FolderFlushes> flushes_;
  std::unique_ptr<platform::FileFlushes> file_flushes_;
};

// A review writes only into a bundle root it made, an empty folder, or the root of an earlier
// bundle (one holding a regular "design_review_manifest.json"). Any other folder holds someone
// else's files and is refused before anything is written ("Review output folder is not empty
// and holds no earlier review bundle: {}").
ReviewResult<void> check_bundle_root(const ReviewOutputRoot& root);

// The last segment of a relative bundle path.
std::string_view last_segment(std::string_view relative);

// Missing or a regular file: else "Owned review path must be a regular file: {}".
ReviewResult<void> check_owned_regular_file(const platform::DirectoryHandle& folder, std::string_view name);
// A regular file: "Published review path is not a regular file: {}" for anything else there, the
// platform's not-found error when nothing is.
ReviewResult<void> check_published_regular_file(const platform::DirectoryHandle& folder, std::string_view name);

// A hook the tests run between staging and renaming.
struct PublicationHooks {
  std::function<void()> before_placing;
};

// Publishes one file without a name check (the initial manifest's road). The folders renamed in
// are flushed once each as the manifest is written: those of the files it lists before it, and
// its own after it.
ReviewResult<void> publish_review_file(const ReviewOutputRoot& root, std::string_view relative, std::string_view content,
                                       const PublicationHooks& hooks = {});
// A file of the bundle made away from its turn: staged beside its destination now (the folders
// walked, the destination checked, the bytes written and flushed), placed in its turn (the
// destination checked again, the rename), which is `publish_review_file` in two steps. One never
// placed leaves nothing behind.
class StagedReviewFile {
 public:
  // The file it replaces, if any, and the flush of its folder are left to the root.
  StagedReviewFile(platform::StagedAt staged, const ReviewOutputRoot& root) : staged_(std::move(staged)), root_(&root) {}
  ReviewResult<void> place(const PublicationHooks& hooks = {});

 private:
  platform::StagedAt staged_;
  const ReviewOutputRoot* root_;
};
ReviewResult<StagedReviewFile> stage_review_file(const ReviewOutputRoot& root, std::string_view relative,
                                                 std::string_view content);
// Only a path of the plan ("Review destination is not in the current operation plan", tested
// before the path rule), then the file staged.
ReviewResult<StagedReviewFile> stage_destination_in_plan(const ReviewOutputRoot& root, std::string_view relative,
                                                         std::string_view content, const ReviewPathSet& destinations);

// Only the three owned files: else "Review writer can replace only its three owned files".
ReviewResult<void> check_owned_file_set(const ReviewOutputRoot& root, std::string_view relative,
                                        std::string_view content);

// The files that the manifest of an earlier bundle in the root lists as written (each artifact's
// file, Paint IR and bindings), read before this run's first manifest replaces it, so that the
// run can remove those it does not write again. None when the root holds no manifest, or one that
// cannot be read as one (larger than `limit`, not JSON): a folder that cannot say what it holds
// has nothing removed.
ReviewPathSet earlier_bundle_files(const ReviewOutputRoot& root, std::uint64_t limit);

// Removes the regular file at `relative` (a portable path) below the root, reached through real
// folders only, never through a link. A file that is not there, or a route or an entry that is
// not a real folder or a regular file, is left as it is: such a thing is not the review's.
ReviewResult<void> remove_earlier_file(const ReviewOutputRoot& root, std::string_view relative);

// A published regular file read back through real folders; a file longer than `limit` is not
// read and comes back marked exceeded.
ReviewResult<platform::LimitedRead> read_published_file(const ReviewOutputRoot& root, std::string_view relative,
                                                        std::uint64_t limit);
// The same read handed to `piece` a buffer at a time, for a reader that only digests the file.
ReviewResult<platform::LimitedRead> read_published_file_in_pieces(const ReviewOutputRoot& root,
                                                                  std::string_view relative, std::uint64_t limit,
                                                                  const platform::ReadPiece& piece);

}  // namespace norvex::design_review::publication
