#pragma once

// The stable identities of a sheet's admitted slots. Takes the model's records and stored owner
// table and the admission of every slot; gives per slot none or the `SourceIdentity` that names
// the object by the document's own data: its verified, sibling-unique UniqueID, else its
// position among its siblings, both relative to its owner's identity.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_identity {

using source_document::NativeImportResult;
using source_document::SourceIdentity;

inline constexpr std::uint64_t kIdentityUnitLimit = 4000000;

// `known` gives the keys the caller has made already (none: every key is made here).
NativeImportResult<std::vector<std::optional<SourceIdentity>>> compute_source_identities(
    const source_document::SourceDocument& model, std::span<const std::uint8_t> admitted, std::uint64_t slot_count,
    const source_document::KnownSourceKeys& known = nullptr);

}  // namespace norvex::schematic::source_identity
