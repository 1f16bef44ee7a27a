/*
 * Loads a compound file into a stream map and refuses paths that become equal once folded. Reading
 * first checks the storages, then re-keys the Data stream of each top-level storage, and checks
 * all streams last. A separate check applies the storage and stream rules to a tree given as plain
 * lists.
 */
#include "sch/schlib/container.hpp"

#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "core/case_mapping.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {
namespace {

SchError collision_error(std::string_view path, std::string_view kind) {
  return container_error(path, fmt::format("{} paths collide case-insensitively", kind));
}

}  // namespace

bool is_top_level(std::string_view path) { return path.find('/') == std::string_view::npos; }

std::expected<ContainerStreams, SchError> read_schlib_streams(const core::CompoundFile& file) {
  // Streams ordered by the bytes of their paths, read whole once.
  std::map<std::string, std::string, std::less<>> streams;
  for (std::string& path : file.list_entries(true, false)) {
    auto bytes = file.read_stream(path);
    if (!bytes) return std::unexpected(schlib_ole_error("read SchLib stream", path, std::move(bytes.error())));
    streams.insert_or_assign(std::move(path), std::move(*bytes));
  }
  ContainerStreams container;
  container.storages = file.list_entries(false, true);
  container.container_findings = core::unlisted_entry_texts(file);

  {
    std::unordered_set<std::string> folded_storages;
    if (auto room = reserve_items(folded_storages, container.storages.size(), "read_schlib_streams/folded_storages");
        !room) {
      return platform::forward_error(room);
    }
    for (const std::string& storage : container.storages) {
      // A failed insert means an earlier storage folds to the same path, so the error names the
      // later one in list order.
      if (!folded_storages.insert(core::fold_compound_path(storage)).second) return std::unexpected(collision_error(storage, "storage"));
    }
  }

  // Each symbol's Data stream is keyed as "{storage}/Data" whatever its stored spelling. The
  // streams are grouped by folded path once, so each storage is one lookup.
  std::unordered_map<std::string, std::vector<std::string>> by_folded_path;
  if (auto room = reserve_items(by_folded_path, streams.size(), "read_schlib_streams/by_folded_path"); !room) {
    return platform::forward_error(room);
  }
  // "ABC/DATA" and "ABC/data" land in one group, which is how the loop below sees a clash.
  for (const auto& [path, bytes] : streams) by_folded_path[core::fold_compound_path(path)].push_back(path);
  for (const std::string& storage : container.storages) {
    if (!is_top_level(storage)) continue;
    const std::string target = storage + "/Data";
    auto it = by_folded_path.find(core::fold_compound_path(target));
    // A storage without a Data stream is no error here.
    if (it == by_folded_path.end()) continue;
    // Tested before re-keying, so the error names the "{storage}/Data" path rather than a stored
    // spelling.
    if (it->second.size() >= 2) return std::unexpected(container_error(target, "Data paths collide case-insensitively"));
    const std::string& stored = it->second.front();
    if (stored != target) {
      // Extracting the node changes the key without copying the bytes. The group has a single
      // path, so no other stream can already hold the target key and the insert succeeds.
      auto node = streams.extract(stored);
      node.key() = target;
      streams.insert(std::move(node));
      it->second.front() = target;
    }
  }

  {
    std::unordered_set<std::string> folded_streams;
    if (auto room = reserve_items(folded_streams, streams.size(), "read_schlib_streams/folded_streams"); !room) {
      return platform::forward_error(room);
    }
    // Streams are visited in byte order, where capitals come first: of "FILEHEADER" and
    // "FileHeader" the second is the one reported.
    for (const auto& [path, bytes] : streams) {
      if (!folded_streams.insert(core::fold_compound_path(path)).second) {
        return std::unexpected(collision_error(path, "stream"));
      }
    }
  }
  // The bytes are moved out, as the local map is not used again. No two paths fold alike by now,
  // so no stream displaces another.
  for (auto& [path, bytes] : streams) container.streams.replace(path, std::move(bytes));
  return container;
}

std::expected<void, SchError> check_tree_path_collisions(const std::map<std::string, std::string, std::less<>>& streams,
                                                         std::span<const std::string> storages) {
  std::unordered_set<std::string> seen;
  for (const std::string& storage : storages) {
    if (!seen.insert(core::fold_compound_path(storage)).second) return std::unexpected(collision_error(storage, "storage"));
  }
  // Clearing the set lets a storage and a stream share a folded path; only entries of one kind are
  // compared.
  seen.clear();
  for (const auto& [path, bytes] : streams) {
    if (!seen.insert(core::fold_compound_path(path)).second) return std::unexpected(collision_error(path, "stream"));
  }
  return {};
}

}  // namespace norvex::sch::schlib
