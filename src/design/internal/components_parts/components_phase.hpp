#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "design/errors.hpp"
#include "design/internal/naming/name_key.hpp"

namespace norvex::design::internal::components_parts {

// The component stages report the budget errors of the name services they call under their
// own phase; every other error passes on as it is.
inline DesignError in_components_phase(DesignError error) {
  std::visit(
      [](auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, DesignError::LimitExceeded> ||
                      std::is_same_v<Kind, DesignError::ArithmeticOverflow> ||
                      std::is_same_v<Kind, DesignError::AllocationFailed>) {
          kind.phase = "components";
        }
      },
      error.kind);
  return error;
}

// A name key whose budget errors take the components phase.
inline DesignResult<std::string> components_name_key(std::string_view text, std::uint64_t limit,
                                                     std::string_view resource) {
  // Returned as made, its refusal rewritten in its place.
  auto key = naming::make_name_key(text, limit, resource);
  if (!key) key = std::unexpected(in_components_phase(std::move(key.error())));
  return key;
}

}  // namespace norvex::design::internal::components_parts
