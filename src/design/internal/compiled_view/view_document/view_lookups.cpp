/*
 * Finds rows of a view by exact id, counts derived relationships against a limit, and joins file
 * paths as text. The two row look-ups share one linear search and differ only in row type and
 * failure message. The budget keeps a running count across calls, while the path join holds no
 * state and never touches the file system.
 */
#include "design/internal/compiled_view/view_document/view_lookups.hpp"

#include <algorithm>
#include <limits>

#include "core/running_count.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compilation {

namespace {

// The first row whose id is `ref`, else a relationship failure saying `missing`.
template <class Row>
compile_errors::GraphContractResult<const Row*> find_by_exact_id(std::span<const Row> rows, std::string_view ref,
                                                                 std::string_view missing) {
  // A linear scan, so with duplicate ids the first row answers.
  const auto found = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.id == ref; });
  if (found == rows.end()) return std::unexpected(compile_errors::GraphContractError::relationship(std::string(missing)));
  // The pointer goes into the caller's rows and is valid only as long as they are.
  return &*found;
}

}  // namespace

compile_errors::GraphContractResult<const json_output::StructuralInstance*> find_instance_by_exact_ref(
    std::span<const json_output::StructuralInstance> instances, std::string_view ref) {
  return find_by_exact_id(instances, ref, "exact instance reference unavailable");
}

compile_errors::GraphContractResult<const json_output::StructuralTerminal*> find_terminal_by_exact_ref(
    std::span<const json_output::StructuralTerminal> terminals, std::string_view ref) {
  return find_by_exact_id(terminals, ref, "exact terminal reference unavailable");
}

compile_errors::GraphContractResult<void> DerivedRelationshipBudget::charge(std::uint64_t n) {
  // Saturating, so a huge n leaves the count at its maximum instead of wrapping to a small number
  // that would pass.
  count = core::saturating_add(count, n);
  // Reaching the limit exactly is allowed: with limit 10 and count 8, charging 2 passes and
  // charging 3 fails. The count stays raised after a failure, so later charges fail too.
  if (count > limit) {
    return std::unexpected(compile_errors::GraphContractError::framing(
        project::SchematicContractError::make("collection_limit", "/query", kDerivedRelationshipLimit)));
  }
  return {};
}

std::string join_portable_path(std::string_view base, std::string_view relative) {
  std::string rel(relative);
  std::replace(rel.begin(), rel.end(), '\\', '/');
  std::string joined;
  // A path with a leading slash or a colon as its second character stands on its own, and `base`
  // is ignored.
  if (rel.starts_with('/') || (rel.size() >= 2 && rel[1] == ':')) {
    joined = std::move(rel);
  } else {
    std::string folder(base);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const std::size_t slash = folder.rfind('/');
    joined = (slash != std::string::npos && slash != 0) ? folder.substr(0, slash) + "/" + rel : std::move(rel);
  }
  // The parts are views into `joined`, which must stay unchanged until the result is built.
  std::vector<std::string_view> parts;
  std::string_view rest(joined);
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == ".") {
      // skipped
    } else if (part == "..") {
      // A leading .. has nothing to cancel and is kept, so ../../a stays as it is.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // Splitting drops empty parts and with them the leading slashes, so they are put back here; a
  // double slash in front stays double.
  std::string result = joined.starts_with("//") ? "//" : joined.starts_with('/') ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '/';
    result += parts[i];
  }
  return result;
}

}  // namespace norvex::design::internal::compilation
