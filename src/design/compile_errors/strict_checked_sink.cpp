#include "design/compile_errors/strict_checked_sink.hpp"

#include "platform/forward_error.hpp"

namespace norvex::design::compile_errors {

namespace {

core::StrictJsonLimits stream_limits(const project::ContractLimits& limits) {
  core::StrictJsonLimits stream;
  stream.max_input_bytes = limits.max_input_bytes;
  stream.max_recursion_depth = limits.max_recursion_depth;
  stream.max_json_values = limits.max_json_values;
  stream.max_array_elements = limits.max_array_elements;
  stream.max_object_members = limits.max_object_members;
  stream.max_string_bytes = limits.max_string_bytes;
  stream.max_total_string_bytes = limits.max_total_string_bytes;
  return stream;
}

}  // namespace

StrictCheckedSink::StrictCheckedSink(const project::ContractLimits& limits)
    : limits_(limits), stream_(stream_limits(limits)) {}

bool StrictCheckedSink::write(std::string_view piece) {
  if (stream_.size() + piece.size() > limits_.max_input_bytes) {
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  if (!stream_.write(piece)) return fail(json_output::LimitedJsonBuffer::kAllocationFailed);
  return true;
}

project::ContractResult<void> StrictCheckedSink::finish() {
  auto valid = project::validate_contract_limits(limits_);
  if (!valid) return platform::forward_error(valid);
  auto fault = stream_.finish();
  if (!fault) return {};
  return std::unexpected(project::SchematicContractError::make(fault->code, fault->path, fault->detail));
}

}  // namespace norvex::design::compile_errors
