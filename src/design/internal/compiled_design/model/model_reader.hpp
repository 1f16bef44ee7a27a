#pragma once

#include <optional>

#include "core/json_tape.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compiled_design::model {

// Checks a compiled design model document, read back after it was written, against its
// contract: every object's member list (all members required except "debug" at the top, no
// other names except in the free objects and the objects of strings), the JSON kind of every
// value, and the two literal markers (the schema and the coordinate units). Each object's
// members are walked once against its table; the first fault wins in the order: a missing
// member, an unknown one, then the values in the table's order, rows depth first. A fault is a
// Contract error of the model's schema with one of eight fixed messages.
DesignResult<void> parse_compiled_design_model_b0(const core::JsonTapeValue& document);

// The member "debug" of an object, the document's one optional member; nothing when the object
// has no member of that name (or is no object). A plain lookup by exact name.
std::optional<core::JsonTapeValue> find_debug_member(const core::JsonTapeValue& object);

}  // namespace norvex::design::internal::compiled_design::model
