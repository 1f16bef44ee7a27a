#pragma once

// The System links a review recorded for a net, in a form that compares with the links the
// current sources give: each link's System source keys and child project paths made the
// canonical paths they name (the review may have been written from another working folder),
// keyed by the compact text of its normalised source. A link whose source is not a System
// object, or two links with one source, are refused.
// Takes: a list of link explanations. Gives: the reviewed System link map.

#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "design/views.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor::system {

inline constexpr std::string_view kLinkNotSystemSource = "System link requires an admitted System source key";
inline constexpr std::string_view kDuplicateReviewedLink = "Duplicate reviewed System link source";

// Key text to normalised link, in byte order of the keys.
using ReviewedSystemLinkMap = std::map<std::string, design::LinkExplanation>;

// The occurrence's System key with its document made canonical; any other key is refused and
// the occurrence left as it was.
std::expected<void, RefactorError> normalize_system_link_source(design::SourceOccurrence& source);

std::expected<ReviewedSystemLinkMap, RefactorError> build_reviewed_system_link_map(
    std::span<const design::LinkExplanation> links);

}  // namespace norvex::refactor::system
