#pragma once

#include <string>
#include <string_view>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"

namespace norvex::design::internal::local_aggregate {

// The identity of a net that the aggregate stages create: "local-", the kind word ("bus-carrier",
// "bus-member", "harness-member", "sheet-entry-wire", "harness-wire"), "-" and the sum of the
// state's four creation counts (and, for a synthetic net, of the synthetic nets of its kind made
// so far) in lower-case hexadecimal of at least 12 digits. Unique within the document's compile
// as long as each creator raises its count after using an identity, and the same from run to
// run. Charged as one generated text.
DesignResult<std::string> format_aggregate_identity(AggregateCompileState& state, std::string_view kind);

}  // namespace norvex::design::internal::local_aggregate
