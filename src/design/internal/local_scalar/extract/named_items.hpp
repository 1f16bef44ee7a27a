#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "design/errors.hpp"
#include "design/internal/local_scalar/sources.hpp"

namespace norvex::design::internal::local_scalar::extract {

// Appends a named item to the sheet's sources and gives its index: its name as written, its
// element id (empty when none is given) and its object id (the element id when none is given).
// The further fields start empty; the extraction of the sheet fills them after the append.
DesignResult<std::uint64_t> collect_named_items(LocalScalarSources& sources, NamedItemKind kind, std::string_view name,
                                                const ConnectivityPoint& anchor,
                                                std::optional<std::string_view> element_id,
                                                std::optional<std::string_view> object_id);

}  // namespace norvex::design::internal::local_scalar::extract
