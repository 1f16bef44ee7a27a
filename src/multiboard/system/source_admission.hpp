#pragma once

// Admission of the system source rows: a row stays only when its source key is unique among
// all rows and every row it depends on stayed; references to rows that did not stay are
// downgraded. Every omission and downgrade, other than the silent omission of a colliding row,
// is an issue appended to the record.
// Takes: the SystemSource (filtered in place) and each pin's owner. Gives: nothing else.

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_output/system_source.hpp"

namespace norvex::multiboard::system {

namespace jo = design::json_output;

inline constexpr std::string_view kSelectorAmbiguous = "Native source selector is ambiguous; every colliding row omitted";
inline constexpr std::string_view kAncestorUnavailable = "Native source ancestor is unavailable or ambiguous";
inline constexpr std::string_view kEffectiveEntryUnavailable = "Effective native entry selector is unavailable or ambiguous";
inline constexpr std::string_view kLinkPinUnavailable = "Link pin selector is unavailable or ambiguous";
inline constexpr std::string_view kPinSelectorAmbiguous = "Native pin selector is ambiguous";
inline constexpr std::string_view kLinkDependencyAmbiguous = "Link source dependency is ambiguous";

struct NativeSourceSelector {
  std::string document_path;
  jo::SystemObjectKind object_kind = jo::SystemObjectKind::Module;
  std::vector<std::int32_t> owner_path;
  auto operator<=>(const NativeSourceSelector&) const = default;
};

NativeSourceSelector native_source_selector(const jo::SystemSourceKey& key);
jo::LocalIssue system_source_issue(const jo::SystemSourceKey& key, std::string_view reason);

using PinAncestors = std::map<NativeSourceSelector, NativeSourceSelector>;
void admit_native_sources(jo::SystemSource& source, const PinAncestors& ancestors);

}  // namespace norvex::multiboard::system
