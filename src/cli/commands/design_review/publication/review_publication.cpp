/*
 * Writes review files below an output folder and reads them back, walking to each place one
 * directory at a time and refusing links on the way. prepare walks the absolute output path and
 * yields the root, and check_bundle_root tells whether that folder may take a bundle. Publishing
 * and reading both go through folder_of, which walks the folders of a relative path from the
 * root's handle, and then use the last segment as a name inside the folder reached. Neither
 * folder_of nor publish_review_file tests the text of the path, so it must have been accepted
 * beforehand.
 */
#include "cli/commands/design_review/publication/review_publication.hpp"

#include <optional>
#include <system_error>

#include "platform/staged_publication.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli::design_review::publication {

namespace fs = std::filesystem;
using platform::DirectoryHandle;

namespace {

constexpr std::string_view kNotPortable = "Review output paths must be portable nonempty relative paths";
constexpr std::string_view kRealDirectories = "Review output must traverse only real directories: ";
constexpr std::string_view kNotABundle = "Review output folder is not empty and holds no earlier review bundle: ";

std::unexpected<ReviewError> not_real_directory(const fs::path& so_far) {
  return review_failure(std::string(kRealDirectories) + so_far.string());
}

// One step of a walk: the child folder `name` of `at`, a real folder, created first when missing
// and `create` is set. The entry is examined without following it and then opened with
// O_NOFOLLOW|O_DIRECTORY, so a link met at either moment is refused.
ReviewResult<DirectoryHandle> step_into(const DirectoryHandle& at, std::string_view name, bool create,
                                        bool* created = nullptr) {
  const fs::path so_far = at.path() / std::string(name);
  // The result has two layers: an outer failure means the look itself failed, an empty inner value
  // means that nothing has this name.
  auto present = at.status(name);
  if (!present) return std::unexpected(ReviewError::from_io(std::move(present.error())));
  if (!*present) {
    if (!create) {
      return std::unexpected(ReviewError::from_io(platform::IoError::from_errno(ENOENT)));
    }
    auto made = at.make_child(name);
    if (made) {
      if (created != nullptr) *created = true;
      return std::move(*made);
    }
    // Another process can create the name between the look and make_child. That is no failure: the
    // entry is examined again like one found at first, and `created` stays unset because this call
    // did not make it.
    if (!made.error().is(platform::IoErrorKind::AlreadyExists)) return std::unexpected(ReviewError::from_io(std::move(made.error())));
    present = at.status(name);
    if (!present) return std::unexpected(ReviewError::from_io(std::move(present.error())));
  }
  if (!*present || !(*present)->is_directory || (*present)->is_symlink) return not_real_directory(so_far);
  auto opened = at.child(name, false);
  if (!opened) {
    // A folder that vanished after the look keeps its I/O error. Other open failures are reported
    // as not a real directory, which covers a link swapped in since.
    if (opened.error().is(platform::IoErrorKind::NotFound)) return std::unexpected(ReviewError::from_io(std::move(opened.error())));
    return not_real_directory(so_far);
  }
  return std::move(*opened);
}

std::string_view folders_of(std::string_view relative) {
  // "pcb_context/a.json" gives "pcb_context"; a bare file name gives an empty view, so the walk
  // stays in the root.
  const auto slash = relative.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

}  // namespace

ReviewResult<void> check_review_output_path(std::string_view relative) {
  const auto refused = [] { return review_failure(std::string(kNotPortable)); };
  // The empty test must come first, since front() on an empty view is undefined.
  if (relative.empty() || relative.front() == '/') return refused();
  for (char c : relative) {
    switch (c) {
      // Windows does not allow these characters in a file name, and a NUL would cut the path short
      // in system calls. '/' is left out because it separates the segments.
      case '\\': case ':': case '<': case '>': case '"': case '|': case '?': case '*': case '\0': return refused();
      default: break;
    }
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = relative.find('/', start);
    const std::string_view segment = relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // "a//b" and "a/" are refused for their empty segment: for "a/", start becomes 2, the length,
    // and the rest is empty. Windows drops a trailing dot or space, so "a." and "a" could name one
    // file there.
    if (segment.empty() || segment == "." || segment == ".." || segment.back() == '.' || segment.back() == ' ') {
      return refused();
    }
    if (slash == std::string_view::npos) return {};
    start = slash + 1;
  }
}

ReviewResult<ReviewOutputRoot> ReviewOutputRoot::prepare(const fs::path& output) {
  std::error_code error;
  fs::path absolute = fs::absolute(output, error);
  if (error) return std::unexpected(ReviewError::from_io(platform::IoError::from_errno(error.value())));
  // Normalizing is textual and happens before the walk, so "x/link/../out" becomes "x/out" and no
  // ".." reaches step_into.
  absolute = absolute.lexically_normal();
  auto at = DirectoryHandle::open(absolute.root_path());
  if (!at) return std::unexpected(ReviewError::from_io(std::move(at.error())));
  bool created = false;
  for (const fs::path& component : absolute.relative_path()) {
    if (component.empty()) continue;  // the trailing separator of "out/"
    // Reset for each component, so the flag ends up describing the last one alone. The skip above
    // must stay ahead of it: with "out/", the empty component would otherwise clear what "out" had
    // set.
    created = false;
    auto next = step_into(*at, component.native(), true, &created);
    if (!next) return platform::forward_error(next);
    at = std::move(*next);
  }
  return ReviewOutputRoot(std::move(*at), created);
}

ReviewResult<void> check_bundle_root(const ReviewOutputRoot& root) {
  if (root.created()) return {};
  auto manifest = root.handle().status(kManifestFile);
  if (!manifest) return std::unexpected(ReviewError::from_io(std::move(manifest.error())));
  // A regular manifest marks an earlier bundle, and whatever else the folder holds is then
  // accepted.
  if (*manifest && (*manifest)->is_regular) return {};
  if (!*manifest) {
    std::error_code error;
    // On failure the iterator equals the end iterator and `empty` comes out true, so the error has
    // to be tested first.
    const bool empty = fs::directory_iterator(root.path(), error) == fs::directory_iterator();
    if (error) return std::unexpected(ReviewError::from_io(platform::IoError::from_errno(error.value())));
    if (empty) return {};
  }
  return review_failure(std::string(kNotABundle) + root.path().string());
}

ReviewResult<DirectoryHandle> ReviewOutputRoot::folder_of(std::string_view relative, bool create) const {
  // `at` is replaced at each step, so the walk needs a handle separate from handle_, which this
  // const method leaves as it is.
  auto at = handle_.descend(fs::path(), false);
  if (!at) return std::unexpected(ReviewError::from_io(std::move(at.error())));
  std::string_view folders = folders_of(relative);
  while (!folders.empty()) {
    const std::size_t slash = folders.find('/');
    // For "a/b" the steps are "a", then "b", where slash is npos and substr takes the whole rest.
    // With `create`, folders already made stay when a later step fails.
    auto next = step_into(*at, folders.substr(0, slash), create);
    if (!next) return platform::forward_error(next);
    at = std::move(*next);
    folders = slash == std::string_view::npos ? std::string_view() : folders.substr(slash + 1);
  }
  return std::move(*at);
}

std::string_view last_segment(std::string_view relative) {
  const auto slash = relative.rfind('/');
  return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

ReviewResult<void> check_owned_regular_file(const DirectoryHandle& folder, std::string_view name) {
  auto present = folder.status(name);
  if (!present) return std::unexpected(ReviewError::from_io(std::move(present.error())));
  // A missing entry passes, because the first publication has nothing to replace.
  if (*present && !(*present)->is_regular) {
    return review_failure("Owned review path must be a regular file: " + (folder.path() / std::string(name)).string());
  }
  return {};
}

ReviewResult<void> check_published_regular_file(const DirectoryHandle& folder, std::string_view name) {
  auto present = folder.status(name);
  if (!present) return std::unexpected(ReviewError::from_io(std::move(present.error())));
  // Here a missing entry is an error, unlike in check_owned_regular_file: the file is about to be
  // read.
  if (!*present) return std::unexpected(ReviewError::from_io(platform::IoError::from_errno(ENOENT)));
  if (!(*present)->is_regular) {
    return review_failure("Published review path is not a regular file: " + (folder.path() / std::string(name)).string());
  }
  return {};
}

ReviewResult<void> publish_review_file(const ReviewOutputRoot& root, std::string_view relative, std::string_view content,
                                       const PublicationHooks& hooks) {
  // Folders are not created here; they must exist before the file is published.
  auto folder = root.folder_of(relative, false);
  if (!folder) return platform::forward_error(folder);
  const std::string_view name = last_segment(relative);
  if (auto owned = check_owned_regular_file(*folder, name); !owned) return owned;
  // The destination can change after the check above, so the publication is told to require a
  // regular or missing one too, and the switch below gives both refusals the same wording.
  auto published = platform::publish_staged_at(
      *folder, name, content, platform::staged_review_names(),
      {.destination_regular_or_missing = true, .before_placing = hooks.before_placing});
  if (published) return {};
  using Step = platform::PublishError::Step;
  switch (published.error().step) {
    case Step::NamesTaken: return review_failure(std::string(platform::staged_review_names().exhausted_message()));
    case Step::DestinationNotRegular:
      return review_failure("Owned review path must be a regular file: " + published.error().path.string());
    default: return std::unexpected(ReviewError::from_io(std::move(published.error().source)));
  }
}

ReviewResult<void> check_owned_file_set(const ReviewOutputRoot& root, std::string_view relative,
                                        std::string_view content) {
  if (relative != kManifestFile && relative != kCompilationFile && relative != kReadmeFile) {
    return review_failure("Review writer can replace only its three owned files");
  }
  // Success means the file has been written, not merely that its name is allowed.
  return publish_review_file(root, relative, content);
}

ReviewResult<void> check_destination_in_plan(const ReviewOutputRoot& root, std::string_view relative,
                                             std::string_view content, const ReviewPathSet& destinations) {
  // Membership is tested first, so a path outside the plan gets this message even when it is also
  // not portable.
  if (!destinations.contains(relative)) return review_failure("Review destination is not in the current operation plan");
  if (auto portable = check_review_output_path(relative); !portable) return portable;
  return publish_review_file(root, relative, content);
}

ReviewResult<platform::LimitedRead> read_published_file(const ReviewOutputRoot& root, std::string_view relative,
                                                        std::uint64_t limit) {
  auto folder = root.folder_of(relative, false);
  if (!folder) return platform::forward_error(folder);
  const std::string_view name = last_segment(relative);
  if (auto regular = check_published_regular_file(*folder, name); !regular) return platform::forward_error(regular);
  auto read = folder->read_at_most(name, limit);
  if (!read) return std::unexpected(ReviewError::from_io(std::move(read.error())));
  return std::move(*read);
}

}  // namespace norvex::cli::design_review::publication
