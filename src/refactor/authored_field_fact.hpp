#pragma once

// One current authored field of a compiled board project, as its source trace reports it: the
// document reference, the record kind, uid and owner uid, the field and its current value, and
// the nets it contributes to (each context's net).

#include "design/prepared.hpp"

namespace norvex::refactor {

using AuthoredFieldFact = design::TracedCarrierField;

}  // namespace norvex::refactor
