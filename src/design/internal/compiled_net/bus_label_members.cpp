/*
 * Finds the name by which an endpoint is to be matched, generating one only when a port or net
 * label is a bus range and the endpoint stands for a member of it. The exact length is worked out
 * and held against both ceilings before any text is reserved, and the caller's total is written
 * last, after the last step that can fail.
 */
#include "design/internal/compiled_net/bus_label_members.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_identifier.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_net {

DesignResult<BusLabelMemberName> expand_bus_label_members(const CompiledEndpoint& endpoint,
                                                          const project::DesignLimits& limits,
                                                          std::uint64_t& generated_total, std::string_view phase) {
  // Borrowed results view this text, so the endpoint must outlive them.
  const std::string_view name = endpoint.endpoint_name;
  const bool labelled = endpoint.endpoint_role == "port" || endpoint.endpoint_role == "net_label";
  if (!labelled || !endpoint.bus_member_index()) return BusLabelMemberName::borrowed(name);
  auto range = local_aggregate::parse_bus_range(name, limits.bus_members_per_expression, phase);
  if (!range) return platform::forward_error(range);
  if (!*range) return BusLabelMemberName::borrowed(name);
  const std::uint64_t k = *endpoint.bus_member_index();
  // Positions count from 0: D[0..7] has 8 members, so 8 is the first position outside.
  if (k >= (*range)->member_count()) return BusLabelMemberName::borrowed(std::string_view());

  const std::uint64_t digits = decimal_length(std::uint64_t{(*range)->member(k)});
  const std::uint64_t length = (*range)->prefix.size() + digits;
  // An unsigned sum that wraps ends up smaller than either operand.
  if (length < digits) return std::unexpected(identifier_count_overflow());
  if (length > limits.generated_string_bytes) {
    return std::unexpected(limit_exceeded(phase, "generated_string_bytes", length, limits.generated_string_bytes));
  }
  const std::uint64_t total = generated_total + length;
  if (total < length) return std::unexpected(identifier_count_overflow());
  if (total > limits.total_generated_string_bytes) {
    return std::unexpected(
        limit_exceeded(phase, "total_generated_string_bytes", total, limits.total_generated_string_bytes));
  }
  auto text = reserve_text(length, phase, "generated_string_bytes");
  if (!text) return platform::forward_error(text);
  (*range)->append_member_name(*text, k);
  // The charge was computed beforehand, so the written text must have exactly that length.
  if (text->size() != length) return std::unexpected(identifier_length_error());
  generated_total = total;
  return BusLabelMemberName::owned(std::move(*text));
}

}  // namespace norvex::design::internal::compiled_net
