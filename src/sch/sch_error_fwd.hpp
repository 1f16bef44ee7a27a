#pragma once

#include <expected>

namespace norvex::sch {

// The schematic error and result names, for headers that only declare functions returning
// them; code that makes, inspects or passes on an error includes sch/sch_error.hpp.
struct SchError;

template <class T>
using SchResult = std::expected<T, SchError>;

}  // namespace norvex::sch
