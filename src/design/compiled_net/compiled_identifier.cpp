#include "design/compiled_net/compiled_identifier.hpp"

#include "design/budget.hpp"

namespace norvex::design::compiled_net {

DesignError identifier_length_error() {
  return invariant_failed(kCompiledNetAdapterPhase, "compiled net identifier length was miscalculated");
}

DesignError identifier_count_overflow() {
  return arithmetic_overflow(kCompiledNetAdapterPhase, "compiled_net_evidence", "checked_count");
}

DesignResult<std::string> build_compiled_identifier(CompiledNetBudget& budget,
                                                    std::initializer_list<IdentifierPart> parts) {
  std::uint64_t length = 0;
  for (const IdentifierPart& part : parts) {
    const std::uint64_t add = std::holds_alternative<std::string_view>(part) ? std::get<std::string_view>(part).size()
                                                                            : decimal_length(std::get<std::uint64_t>(part));
    if (length + add < length) return std::unexpected(identifier_count_overflow());
    length += add;
  }
  const project::DesignLimits& limits = budget.limits;
  if (length > limits.generated_string_bytes) {
    return std::unexpected(
        limit_exceeded(kCompiledNetAdapterPhase, "generated_string_bytes", length, limits.generated_string_bytes));
  }
  const std::uint64_t total = budget.total_generated_string_bytes_used + length;
  if (total < length) return std::unexpected(identifier_count_overflow());
  if (total > limits.total_generated_string_bytes) {
    return std::unexpected(limit_exceeded(kCompiledNetAdapterPhase, "total_generated_string_bytes", total,
                                          limits.total_generated_string_bytes));
  }
  auto text = reserve_text(length, kCompiledNetAdapterPhase, "compiled_net_id");
  if (!text) return std::unexpected(std::move(text.error()));
  for (const IdentifierPart& part : parts) {
    if (const auto* piece = std::get_if<std::string_view>(&part)) {
      text->append(*piece);
    } else {
      append_decimal(*text, std::get<std::uint64_t>(part));
    }
  }
  if (text->size() != length) return std::unexpected(identifier_length_error());
  budget.total_generated_string_bytes_used = total;
  return text;
}

}  // namespace norvex::design::compiled_net
