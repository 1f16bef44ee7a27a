#pragma once

// Admission of the system source rows: a row stays only when its source key is unique among
// all rows and every row it depends on stayed; references to rows that did not stay are
// downgraded. Every omission and downgrade, other than the silent omission of a colliding row,
// is an issue appended to the record.
// Takes: the SystemSource (filtered in place) and each pin's owner. Gives: nothing else.

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/json_documents.hpp"

namespace norvex::multiboard::system {


inline constexpr std::string_view kSelectorAmbiguous = "Native source selector is ambiguous; every colliding row omitted";
inline constexpr std::string_view kAncestorUnavailable = "Native source ancestor is unavailable or ambiguous";
inline constexpr std::string_view kEffectiveEntryUnavailable = "Effective native entry selector is unavailable or ambiguous";
inline constexpr std::string_view kLinkPinUnavailable = "Link pin selector is unavailable or ambiguous";
inline constexpr std::string_view kPinSelectorAmbiguous = "Native pin selector is ambiguous";
inline constexpr std::string_view kLinkDependencyAmbiguous = "Link source dependency is ambiguous";

struct NativeSourceSelector {
  std::string document_path;
  design::SystemObjectKind object_kind = design::SystemObjectKind::Module;
  std::vector<std::int32_t> owner_path;
  auto operator<=>(const NativeSourceSelector&) const = default;
};

NativeSourceSelector native_source_selector(const design::SystemSourceKey& key);
design::LocalIssue system_source_issue(const design::SystemSourceKey& key, std::string_view reason);

// Of the kind and the owner path, as a key's and a selector's are one. The document path takes
// no part: every row of one system source carries the same one, and hashing that long text per
// lookup was a good part of the admission's time. Equality still compares it.
std::uint64_t source_selector_hash(std::string_view document_path, design::SystemObjectKind kind,
                                   std::span<const std::int32_t> owner_path);
// Selectors hashed and compared by their parts, so that a source key finds its selector
// without being copied into one.
struct NativeSourceSelectorHash {
  using is_transparent = void;
  template <class Selector>
  std::size_t operator()(const Selector& selector) const {
    return source_selector_hash(selector.document_path, selector.object_kind, selector.owner_path);
  }
};
struct NativeSourceSelectorEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return a.object_kind == b.object_kind && a.owner_path == b.owner_path && a.document_path == b.document_path;
  }
};

using PinAncestors =
    std::unordered_map<NativeSourceSelector, NativeSourceSelector, NativeSourceSelectorHash, NativeSourceSelectorEqual>;
void admit_native_sources(design::SystemSource& source, const PinAncestors& ancestors);

// A selector's three parts seen where they are stored.
struct NativeSourceView {
  std::string_view document_path;
  design::SystemObjectKind object_kind = design::SystemObjectKind::Module;
  std::span<const std::int32_t> owner_path;
};
// The same with the owner of each pin row given beside it, in pin-row order (none: no owner),
// so that a builder that knows each pin's owner copies no selector and builds no map.
void admit_native_sources_by_row(design::SystemSource& source, std::span<const std::optional<NativeSourceView>> pin_owners);

}  // namespace norvex::multiboard::system
