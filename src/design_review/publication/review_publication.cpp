/*
 * Writes, reads and removes the files of a review bundle below one output root, reaching them
 * through folder handles and real folders only. A file is first staged in its folder and then
 * placed at its destination; publish_review_file does both and flushes around the manifest. The
 * root owns the records of replaced files and pending flushes that these steps share, so it has to
 * stay in place as long as a staged file refers to it. For a folder used before,
 * earlier_bundle_files takes the names from the old manifest and remove_earlier_file deletes one
 * of them.
 */
#include "design_review/publication/review_publication.hpp"

#include <fmt/format.h>

#include <optional>
#include <system_error>

#include "core/json.hpp"
#include "platform/interruption.hpp"
#include "platform/placed_files.hpp"
#include "platform/staged_publication.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::publication {

namespace fs = std::filesystem;
using platform::DirectoryHandle;

namespace {

constexpr std::string_view kNotPortable = "Review output paths must be portable nonempty relative paths";
constexpr std::string_view kRealDirectories = "Review output must traverse only real directories: ";
constexpr std::string_view kNotABundle = "Review output folder is not empty and holds no earlier review bundle: ";

// A route that met a link or anything but a folder names the route walked so far; any other
// failure of the walk is the file system's.
ReviewError route_error(platform::RealFolderError error) {
  if (error.not_real) return ReviewError::message(std::string(kRealDirectories) + error.not_real->string());
  return ReviewError::from_io(std::move(error.io));
}

// Gives a/b for a/b/c.json and an empty view for a bare name; last_segment gives the other half.
std::string_view folders_of(std::string_view relative) {
  const auto slash = relative.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

}  // namespace

// Judges the text alone and touches no file. The refused characters are ones Windows does not
// allow in a file name; it would also read a backslash as a separator and a colon as part of a
// drive or stream name.
ReviewResult<void> check_review_output_path(std::string_view relative) {
  const auto refused = [] { return review_failure(std::string(kNotPortable)); };
  if (relative.empty() || relative.front() == '/') return refused();
  for (char c : relative) {
    switch (c) {
      case '\\': case ':': case '<': case '>': case '"': case '|': case '?': case '*': case '\0': return refused();
      default: break;
    }
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = relative.find('/', start);
    const std::string_view segment = relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // An empty segment comes from a double or trailing slash, and .. would climb out of the root.
    // Windows drops dots and spaces at the end of a name, so "x." and "x" could mean the same file
    // there.
    if (segment.empty() || segment == "." || segment == ".." || segment.back() == '.' || segment.back() == ' ') {
      return refused();
    }
    if (slash == std::string_view::npos) return {};
    // After a trailing slash start equals the length; find and substr accept that, and the next
    // turn refuses the empty segment.
    start = slash + 1;
  }
}

// The records sit behind pointers, so they keep their addresses when the root is moved.
ReviewOutputRoot::ReviewOutputRoot(DirectoryHandle handle, bool created)
    : handle_(std::move(handle)),
      created_(created),
      replaced_(std::make_unique<platform::ReplacedFiles>()),
      flushes_(std::make_unique<platform::FolderFlushes>()),
      file_flushes_(std::make_unique<platform::FileFlushes>()) {}
ReviewOutputRoot::ReviewOutputRoot(ReviewOutputRoot&&) noexcept = default;
ReviewOutputRoot& ReviewOutputRoot::operator=(ReviewOutputRoot&&) noexcept = default;
// A road that ends without a manifest still leaves its renames on disk.
ReviewOutputRoot::~ReviewOutputRoot() {
  // The pointer is null in a root that was moved from. A destructor can't report a failure, so the
  // result is dropped; code that must know its renames are on disk has to flush before this, as
  // publish_review_file does for the manifest.
  if (flushes_) (void)flushes_->flush();
}

ReviewResult<ReviewOutputRoot> ReviewOutputRoot::prepare(const fs::path& output) {
  auto walked = platform::open_real_folder(output, true);
  if (!walked) return std::unexpected(route_error(std::move(walked.error())));
  // Whether the walk made the folder is kept, so that check_bundle_root can accept a new folder
  // without looking into it.
  return ReviewOutputRoot(std::move(walked->handle), walked->created);
}

// Accepts a folder this run created, one that holds a regular manifest file, or an empty one. The
// manifest is not read here. If its name is taken by anything but a regular file, the folder is
// refused without being listed.
ReviewResult<void> check_bundle_root(const ReviewOutputRoot& root) {
  if (root.created()) return {};
  auto manifest = root.handle().status(kManifestFile);
  if (!manifest) return std::unexpected(ReviewError::from_io(std::move(manifest.error())));
  if (*manifest && (*manifest)->is_regular) return {};
  if (!*manifest) {
    std::error_code error;
    const bool empty = fs::directory_iterator(root.path(), error) == fs::directory_iterator();
    // On failure the iterator equals the end iterator, so a folder that can't be listed would look
    // empty. The error therefore has to be tested before `empty`.
    if (error) return std::unexpected(ReviewError::from_io(platform::IoError::from_errno(error.value())));
    if (empty) return {};
  }
  return review_failure(std::string(kNotABundle) + root.path().string());
}

// Gives the folder that holds the file and ignores the file name, which callers add with
// last_segment.
ReviewResult<DirectoryHandle> ReviewOutputRoot::folder_of(std::string_view relative, bool create) const {
  auto folder = platform::descend_real_folders(handle_, fs::path(folders_of(relative)), create);
  if (!folder) return std::unexpected(route_error(std::move(folder.error())));
  return std::move(*folder);
}

std::string_view last_segment(std::string_view relative) {
  const auto slash = relative.rfind('/');
  return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

// A missing file passes, because the name is then free to be written. check_published_regular_file
// differs in just this: it needs the file to be there.
ReviewResult<void> check_owned_regular_file(const DirectoryHandle& folder, std::string_view name) {
  auto present = folder.status(name);
  if (!present) return std::unexpected(ReviewError::from_io(std::move(present.error())));
  if (*present && !(*present)->is_regular) {
    return review_failure("Owned review path must be a regular file: " + (folder.path() / std::string(name)).string());
  }
  return {};
}

ReviewResult<void> check_published_regular_file(const DirectoryHandle& folder, std::string_view name) {
  auto present = folder.status(name);
  if (!present) return std::unexpected(ReviewError::from_io(std::move(present.error())));
  // Absence is reported as the system's own not-found error, so a caller sees it as a file error
  // and not as a review message.
  if (!*present) return std::unexpected(ReviewError::from_io(platform::IoError::from_errno(ENOENT)));
  if (!(*present)->is_regular) {
    return review_failure("Published review path is not a regular file: " + (folder.path() / std::string(name)).string());
  }
  return {};
}

namespace {

// A destination that stops being regular after staging is found only when placing, and gets the
// same wording as in check_owned_regular_file. Steps without a case of their own pass on the file
// system's error.
ReviewError publication_failure(platform::PublishError error) {
  using Step = platform::PublishError::Step;
  switch (error.step) {
    case Step::NamesTaken: return ReviewError::message(std::string(platform::staged_review_names().exhausted_message()));
    case Step::DestinationNotRegular:
      return ReviewError::message("Owned review path must be a regular file: " + error.path.string());
    default: return ReviewError::from_io(std::move(error.source));
  }
}

}  // namespace

ReviewResult<StagedReviewFile> stage_review_file(const ReviewOutputRoot& root, std::string_view relative,
                                                 std::string_view content) {
  // Once the run is interrupted only the manifest, which says so, is written.
  if (auto signal = platform::interruption(); signal && relative != kManifestFile) {
    return review_failure(fmt::format("interrupted by signal {}", *signal));
  }
  // Nothing is created on this road, so the folders of a path must be made before its file is
  // staged.
  auto folder = root.folder_of(relative, false);
  if (!folder) return platform::forward_error(folder);
  const std::string_view name = last_segment(relative);
  if (auto owned = check_owned_regular_file(*folder, name); !owned) return platform::forward_error(owned);
  // The handle moves into the staged file, so the file is placed in the same folder that was just
  // checked. The destination itself is left alone until place runs.
  auto staged = platform::StagedAt::stage(std::move(*folder), name, content, platform::staged_review_names(),
                                         std::nullopt, &root.file_flushes());
  if (!staged) return std::unexpected(publication_failure(std::move(staged.error())));
  return StagedReviewFile(std::move(*staged), root);
}

// The destination is tested once more here, since something may have taken the name after staging.
// Success doesn't yet mean that the rename is on disk: that is left to the root's folder flushes.
ReviewResult<void> StagedReviewFile::place(const PublicationHooks& hooks) {
  auto placed = staged_.place({.destination_regular_or_missing = true,
                               .before_placing = hooks.before_placing,
                               .replaced = &root_->replaced_files(),
                               .flushes = &root_->folder_flushes()});
  if (!placed) return std::unexpected(publication_failure(std::move(placed.error())));
  return {};
}

ReviewResult<void> publish_review_file(const ReviewOutputRoot& root, std::string_view relative, std::string_view content,
                                       const PublicationHooks& hooks) {
  // The manifest names only files whose renames are on disk, and is on disk itself once written.
  const bool manifest = relative == kManifestFile;
  const auto flush = [&]() -> ReviewResult<void> {
    if (auto flushed = root.folder_flushes().flush(); !flushed) {
      return std::unexpected(ReviewError::from_io(std::move(flushed.error())));
    }
    return {};
  };
  if (manifest) {
    // A failed flush returns before the manifest is staged, so an earlier manifest stays as it
    // was.
    if (auto flushed = flush(); !flushed) return flushed;
  }
  auto staged = stage_review_file(root, relative, content);
  if (!staged) return platform::forward_error(staged);
  if (auto placed = staged->place(hooks); !placed) return placed;
  // This second flush covers the manifest's own rename. The rename of any other file waits for the
  // manifest or for the root's destructor.
  return manifest ? flush() : ReviewResult<void>{};
}

// Writes the file as well as checking its name: one of the three fixed names is published at once,
// and any other is refused before the disk is touched.
ReviewResult<void> check_owned_file_set(const ReviewOutputRoot& root, std::string_view relative,
                                        std::string_view content) {
  if (relative != kManifestFile && relative != kCompilationFile && relative != kReadmeFile) {
    return review_failure("Review writer can replace only its three owned files");
  }
  return publish_review_file(root, relative, content);
}

// Both tests on the path come before any file access. Placing is left to the caller, who can stage
// several files before the first one becomes visible.
ReviewResult<StagedReviewFile> stage_destination_in_plan(const ReviewOutputRoot& root, std::string_view relative,
                                                         std::string_view content, const ReviewPathSet& destinations) {
  if (!destinations.contains(relative)) return review_failure("Review destination is not in the current operation plan");
  if (auto portable = check_review_output_path(relative); !portable) return platform::forward_error(portable);
  return stage_review_file(root, relative, content);
}

namespace {

// The folder of a published regular file, reached through real folders.
ReviewResult<DirectoryHandle> published_file_folder(const ReviewOutputRoot& root, std::string_view relative) {
  auto folder = root.folder_of(relative, false);
  if (!folder) return platform::forward_error(folder);
  if (auto regular = check_published_regular_file(*folder, last_segment(relative)); !regular) {
    return platform::forward_error(regular);
  }
  // The caller reads through this handle, so the route is not walked a second time after the
  // check.
  return std::move(*folder);
}

}  // namespace

// A file longer than limit is not an error: the result comes back with exceeded set, and callers
// must test that before they use the bytes, as earlier_bundle_files does.
ReviewResult<platform::LimitedRead> read_published_file(const ReviewOutputRoot& root, std::string_view relative,
                                                        std::uint64_t limit) {
  auto folder = published_file_folder(root, relative);
  if (!folder) return platform::forward_error(folder);
  auto read = folder->read_at_most(last_segment(relative), limit);
  if (!read) return std::unexpected(ReviewError::from_io(std::move(read.error())));
  return std::move(*read);
}

ReviewResult<platform::LimitedRead> read_published_file_in_pieces(const ReviewOutputRoot& root,
                                                                  std::string_view relative, std::uint64_t limit,
                                                                  const platform::ReadPiece& piece) {
  auto folder = published_file_folder(root, relative);
  if (!folder) return platform::forward_error(folder);
  auto read = folder->read_in_pieces(last_segment(relative), limit, piece);
  if (!read) return std::unexpected(ReviewError::from_io(std::move(read.error())));
  return std::move(*read);
}

// A manifest that is absent, unreadable, too long or malformed gives an empty set and no error, so
// nothing then counts as an earlier file. Names come back as the manifest spells them and may name
// files that are gone; remove_earlier_file checks their form, and is_planned_file_name tells
// whether a review writes such a name.
ReviewPathSet earlier_bundle_files(const ReviewOutputRoot& root, std::uint64_t limit) {
  ReviewPathSet files;
  auto present = root.handle().status(kManifestFile);
  if (!present || !*present || !(*present)->is_regular) return files;
  auto read = read_published_file(root, kManifestFile, limit);
  if (!read || read->exceeded) return files;
  auto manifest = core::parse_json_strict(read->bytes);
  if (!manifest || !manifest->is_object()) return files;
  const core::JsonValue* artifacts = manifest->find("artifacts");
  if (artifacts == nullptr || !artifacts->is_array()) return files;
  for (const core::JsonValue& artifact : artifacts->as_array()) {
    if (!artifact.is_object()) continue;
    // Each member stands on its own: an artifact with "file": "a.svg" and "bindings": 7 adds a.svg
    // and skips the number. The set merges names listed twice.
    for (std::string_view member : {"file", "paint_ir", "bindings"}) {
      const core::JsonValue* file = artifact.find(member);
      if (file != nullptr && file->is_string()) files.insert(file->as_string());
    }
  }
  // The compilation and the README it names, under their own names only.
  for (auto [member, owned] : {std::pair{"compilation", kCompilationFile}, std::pair{"readme", kReadmeFile}}) {
    const core::JsonValue* file = manifest->find(member);
    if (file != nullptr && file->is_string() && file->as_string() == owned) files.emplace(owned);
  }
  return files;
}

// A path of the wrong form, a route that can't be walked, a missing file and anything but a
// regular file all count as nothing to do. Only a failed status or a failed removal is an error.
ReviewResult<void> remove_earlier_file(const ReviewOutputRoot& root, std::string_view relative) {
  if (!check_review_output_path(relative)) return {};
  // With create false, looking for an old file does not leave new folders behind.
  auto folder = platform::descend_real_folders(root.handle(), fs::path(folders_of(relative)), false);
  if (!folder) return {};
  const std::string_view name = last_segment(relative);
  auto present = folder->status(name);
  if (!present) return std::unexpected(ReviewError::from_io(std::move(present.error())));
  if (!*present || !(*present)->is_regular) return {};
  // The file may vanish between the status and the removal; it is then gone as wanted, so NotFound
  // counts as success.
  if (auto removed = folder->remove_file(name); !removed && !removed.error().is(platform::IoErrorKind::NotFound)) {
    return std::unexpected(ReviewError::from_io(std::move(removed.error())));
  }
  return {};
}

}  // namespace norvex::design_review::publication
