#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/budgets.hpp"
#include "design/project_file.hpp"
#include "design/internal/project/project_variants.hpp"

namespace norvex::design::internal::project {

// One component a variant varies: its four fields (Designator, UniqueId, Kind "0", "1" or "2",
// AlternatePart) and the parameter values the variant sets on it.
struct ManagedVariation {
  std::string designator;
  std::vector<VariantField> fields;
  std::vector<VariantField> parameters;
  bool operator==(const ManagedVariation&) const = default;
};

struct ManagedVariations {
  std::vector<ManagedVariation> variations;
  std::uint64_t field_count = 0;   // saturating
  std::uint64_t string_bytes = 0;  // saturating: the bytes of every text copied
};

// The component variations of the variant described by `variant_name` (case ignored), read
// from the project's canonical lines; none when no such variant is found.
DesignResult<std::optional<ManagedVariations>> parse_managed_variations(const PrjPcbProject& project,
                                                                        std::string_view variant_name,
                                                                        const DesignLimits& limits);

// True when the pieces after a variation's fourth name the alternate part's library: both
// LibraryIdentifier and DesignItemID, or both VaultGUID and ItemGUID, non-blank.
bool has_alternate_library_link(const std::vector<std::string_view>& pieces);

// The byte position of the first place where `needle` occurs in `text`, case ignored.
std::optional<std::size_t> find_ignore_case(std::string_view text, std::string_view needle);

// True when the line begins with the prefix (case ignored) followed by a decimal digit of the
// Basic Multilingual Plane.
bool starts_with_numbered_key(std::string_view line, std::string_view prefix);

}  // namespace norvex::design::internal::project
