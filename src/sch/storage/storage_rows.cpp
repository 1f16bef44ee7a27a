/*
 * Translates between embedded images and the rows that store their bytes, in both directions. For
 * writing, images are grouped by lower-cased file name, one payload slot per orientation, and each
 * group becomes a plain-named row followed by its rotated rows. For reading, the same key is
 * rebuilt for each image and looked up among the rows. Both directions lower-case names the same
 * way and build keys through one function, so a key changed on one side only would no longer
 * match.
 */
#include "sch/storage/storage_rows.hpp"

#include <array>
#include <unordered_map>

#include <fmt/format.h>

#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// The first row of a repeated name wins, because try_emplace leaves an entry that is already
// there; the index thus holds the lowest position of each name.
std::unordered_map<std::string, std::size_t> index_rows_by_lower_name(std::span<const AuxiliaryRow> rows) {
  std::unordered_map<std::string, std::size_t> index;
  core::reserve_bounded(index, rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) index.try_emplace(core::full_lowercase_system(rows[i].name), i);
  return index;
}

}  // namespace

// Orientations 1 to 3 become 90, 180 and 270 degrees; 0 and anything above 3 fall back to the bare
// file name.
std::string image_storage_key(std::string_view file_name, std::uint32_t orientation) {
  if (orientation >= 1 && orientation <= 3) {
    return fmt::format("FileName={}|Orientation={} Degrees", file_name, orientation * 90);
  }
  return std::string(file_name);
}

std::vector<std::optional<std::size_t>> assign_image_storage_keys(std::span<const AuxiliaryRow> rows,
                                                                  std::span<const ImageReference> images) {
  const auto row_index = index_rows_by_lower_name(rows);
  const auto find_row = [&](const std::string& lower) -> std::optional<std::size_t> {
    auto it = row_index.find(lower);
    if (it == row_index.end()) return std::nullopt;
    return it->second;
  };

  // The base orientation of each file: none when the file is also used unrotated, else the
  // orientation of its first image. Only that orientation may also use the plain-named row.
  struct Group {
    bool has_unrotated = false;
    std::uint32_t first_orientation = 0;
  };
  std::unordered_map<std::string, Group> groups;
  std::vector<std::string> lower_names(images.size());
  // This pass must finish before any row is assigned, since an unrotated image late in the list
  // still bars earlier rotated ones from the plain row.
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (!images[i].embedded) continue;
    lower_names[i] = core::full_lowercase_system(images[i].file_name);
    auto [it, inserted] = groups.try_emplace(lower_names[i]);
    if (inserted) it->second.first_orientation = images[i].orientation;
    if (images[i].orientation == 0) it->second.has_unrotated = true;
  }

  std::vector<std::optional<std::size_t>> assigned(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const ImageReference& image = images[i];
    if (!image.embedded) continue;
    // The lookup cannot throw: the first pass made a group for every embedded image.
    const Group& group = groups.at(lower_names[i]);
    // The whole key is lower-cased, fixed words included, because the index holds whole row names
    // in lower case.
    std::optional<std::size_t> found =
        find_row(core::full_lowercase_system(image_storage_key(image.file_name, image.orientation)));
    // The lower index wins. With rows x.bmp at 0 and its 180-degree key at 1, a lone image of
    // orientation 2 finds 1 first and then takes 0.
    if (!group.has_unrotated && image.orientation == group.first_orientation) {
      if (auto plain = find_row(lower_names[i]); plain && (!found || *plain < *found)) found = plain;
    }
    assigned[i] = found;
  }
  return assigned;
}

std::expected<std::vector<AuxiliaryRow>, SchError> build_image_storage(std::span<const ImageReference> images,
                                                                       std::span<const AuxiliaryRow> existing) {
  std::unordered_map<std::string, std::size_t> existing_index;
  if (auto room = reserve_items(existing_index, existing.size(), "build_image_storage/existing_index"); !room) {
    return platform::forward_error(room);
  }
  for (std::size_t i = 0; i < existing.size(); ++i) {
    auto [it, inserted] = existing_index.try_emplace(core::full_lowercase_system(existing[i].name), i);
    // Names that differ only in case are accepted while their data is equal, and the first then
    // stands for both.
    if (!inserted && existing[it->second].data != existing[i].data) {
      return std::unexpected(storage_error("case-insensitive IMAGE Storage names conflict"));
    }
  }

  struct Group {
    std::string file_name;
    std::uint32_t first_orientation = 0;
    std::array<std::shared_ptr<const std::string>, 4> slots;
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, std::size_t> group_index;
  for (const ImageReference& image : images) {
    if (!image.embedded || image.file_name.empty() || !image.payload || image.payload->empty()) continue;
    // Keeps the index into the four slots in range.
    if (image.orientation > 3) continue;
    // The size before the push is the position the new group will take, so map and vector stay in
    // step.
    auto [it, inserted] = group_index.try_emplace(core::full_lowercase_system(image.file_name), groups.size());
    if (inserted) groups.push_back(Group{image.file_name, image.orientation, {}});
    Group& group = groups[it->second];
    auto& slot = group.slots[image.orientation];
    // Images sharing a file and orientation share one row, so a second payload must have equal
    // bytes.
    if (!slot) {
      slot = image.payload;
    } else if (*slot != *image.payload) {
      return std::unexpected(invalid_value_error(
          "build embedded IMAGE Storage", "data",
          fmt::format("conflicting embedded IMAGE payloads for {}", image_storage_key(group.file_name, image.orientation))));
    }
  }

  std::vector<AuxiliaryRow> rows;
  const auto add_row = [&](std::string name, const std::shared_ptr<const std::string>& data) {
    AuxiliaryRow row{std::move(name), RowData(data), std::nullopt};
    // Compressed bytes are carried over only when name and data both match; otherwise the row has
    // none.
    if (auto it = existing_index.find(core::full_lowercase_system(row.name)); it != existing_index.end()) {
      const AuxiliaryRow& old = existing[it->second];
      if (old.data == row.data) row.stored_bytes = old.stored_bytes;
    }
    rows.push_back(std::move(row));
  };
  for (const Group& group : groups) {
    // Never null: the image that opened the group filled the slot of first_orientation, unless the
    // loop returned an error.
    const auto& plain = group.slots[0] ? group.slots[0] : group.slots[group.first_orientation];
    add_row(group.file_name, plain);
    for (std::uint32_t orientation = 1; orientation <= 3; ++orientation) {
      if (group.slots[orientation]) add_row(image_storage_key(group.file_name, orientation), group.slots[orientation]);
    }
  }
  return rows;
}

std::vector<AuxiliaryRow> dedupe_rows_ignoring_case(std::vector<AuxiliaryRow> rows) {
  std::unordered_map<std::string, bool> seen;
  core::reserve_bounded(seen, rows.size());
  std::vector<AuxiliaryRow> kept;
  core::reserve_bounded(kept, rows.size());
  for (AuxiliaryRow& row : rows) {
    // The name is lower-cased before the row is moved, and kept rows stay in their incoming order.
    if (seen.try_emplace(core::full_lowercase_system(row.name), true).second) kept.push_back(std::move(row));
  }
  return kept;
}

}  // namespace norvex::sch
