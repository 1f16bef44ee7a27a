#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "design/errors.hpp"
#include "design/internal/compile_errors/strict_checked_sink.hpp"
#include "design/json_documents.hpp"
#include "design/budgets.hpp"
#include "platform/invariant.hpp"

namespace norvex::design::internal::compile_errors {

// A broken rule, as a failed result carrying its message.
inline std::unexpected<GraphContractError> relationship_failure(std::string_view text) {
  return std::unexpected(GraphContractError::relationship(std::string(text)));
}

// A count past its ceiling: "collection_limit" at the pointer of what it guards.
inline std::unexpected<GraphContractError> collection_limit_failure(std::string_view path, std::string_view detail) {
  return std::unexpected(
      GraphContractError::framing(project::SchematicContractError::make("collection_limit", path, detail)));
}

// Proves that a document fits the input ceiling and is sound JSON: `write(sink)` writes it
// under max_input_bytes ("input_too_large") and the text is checked under the same limits as
// the strict reader would read it back. Its length is the result. A writer that takes any sink
// has its text checked as it is written and never held; one that takes only a LimitedJsonBuffer
// has it written whole, then read back. With `copy`, the text proved is written there as well.
template <class Write>
GraphContractResult<std::uint64_t> prove_input_document(const project::ContractLimits& limits, Write&& write,
                                                        platform::StagedOutputFile* copy = nullptr) {
  if constexpr (std::is_invocable_v<Write&, StrictCheckedSink&>) {
    StrictCheckedSink sink(limits, copy);
    if (!write(sink)) return std::unexpected(limited_write_failure(sink, "input_too_large"));
    if (auto strict = sink.finish(); !strict) return std::unexpected(GraphContractError::framing(std::move(strict.error())));
    return sink.size();
  } else {
    platform::check_invariant(copy == nullptr, "only a text checked as it is written is copied");
    json_output::LimitedJsonBuffer buffer(limits.max_input_bytes);
    if (!write(buffer)) return std::unexpected(limited_write_failure(buffer, "input_too_large"));
    if (auto strict = project::validate_strict_json(buffer.bytes(), limits); !strict) {
      return std::unexpected(GraphContractError::framing(std::move(strict.error())));
    }
    return buffer.bytes().size();
  }
}

}  // namespace norvex::design::internal::compile_errors
