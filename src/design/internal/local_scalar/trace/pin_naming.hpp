#pragma once

#include <compare>
#include <span>

#include "design/errors.hpp"
#include "design/internal/local_scalar/sources.hpp"

namespace norvex::design::internal::local_scalar::trace {

// The order in which pins compete to name a net automatically: component designators and then
// pin designators in natural order, the component's current part, the pin's location, the
// component's and then the pin's unique id by UTF-16 units, the object ids. Charges nothing;
// callers charge one test per call.
DesignResult<std::strong_ordering> compare_pins_for_naming(const LocalPin& a, const LocalPin& b,
                                                           std::span<const LocalComponent> components);

}  // namespace norvex::design::internal::local_scalar::trace
