/*
 * Sorts the component records of a board into footprint groups in one pass and names each group
 * uniquely ignoring case. Three tables drive the pass: groups finds the catalog slot of a pattern
 * and library pair, variants holds the last number given to a folded pattern, and used holds the
 * folded names already taken.
 */
#include "pcb/extraction/footprint_catalog.hpp"

#include <fmt/format.h>

#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/case_mapping.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/board/board_records.hpp"

namespace norvex::pcb::extraction {

std::string FootprintGroup::footprint_name() const {
  return variant == 1 ? name : fmt::format("{}_{}", name, variant);
}

std::vector<FootprintGroup> build_footprint_catalog(const PcbDocument& board) {
  std::vector<FootprintGroup> catalog;
  const PropertySection* components = board.property_section(PropertySectionKind::Components6);
  if (components == nullptr) return catalog;
  std::map<std::pair<std::string, std::string>, std::size_t> groups;
  std::unordered_map<std::string, std::uint64_t> variants;
  std::set<std::string> used;
  for (std::size_t i = 0; i < components->records.size(); ++i) {
    const std::string_view text = components->records[i].text;
    std::string pattern = read_property_text(text, "PATTERN");
    if (pattern.empty()) continue;
    std::string library = read_property_text(text, "SOURCEFOOTPRINTLIBRARY");
    // The stored value is the slot the new group is about to take, so the push_back below has to
    // happen in this same step.
    auto [at, added] = groups.try_emplace(std::pair(pattern, library), catalog.size());
    if (added) {
      // Folded first, because pattern is moved into the group below.
      const std::string folded = case_fold_text(pattern);
      const auto last = variants.find(folded);
      // SOIC8 from a second library starts at variant 2; the loop then steps past names that
      // another pattern already took.
      FootprintGroup group{std::move(pattern), {}, std::move(library), last == variants.end() ? 1 : last->second + 1};
      while (used.contains(case_fold_text(group.footprint_name()))) ++group.variant;
      variants[folded] = group.variant;
      used.insert(case_fold_text(group.footprint_name()));
      catalog.push_back(std::move(group));
    }
    // The index counts skipped records too, so a member can be used directly on the component
    // section.
    catalog[at->second].members.push_back(i);
  }
  return catalog;
}

}  // namespace norvex::pcb::extraction
