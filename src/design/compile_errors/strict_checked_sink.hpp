#pragma once

// A sink for a document the program writes only to prove it sound: it refuses the piece that
// would carry the text past the input ceiling, as LimitedJsonBuffer does, and checks the text
// strictly as it arrives instead of keeping it, so that proving a large document costs no more
// memory than its deepest key path and its longest string.

#include <cstdint>
#include <string_view>

#include "core/json_strict_stream.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/project/schematic_contract.hpp"

namespace norvex::design::compile_errors {

class StrictCheckedSink : public json_output::SinkFailure {
 public:
  static constexpr std::string_view kLimitExceeded = json_output::LimitedJsonBuffer::kLimitExceeded;

  explicit StrictCheckedSink(const project::ContractLimits& limits);

  bool write(std::string_view piece);
  bool exceeded() const { return exceeded_; }
  // The bytes taken so far.
  std::uint64_t size() const { return stream_.size(); }
  // The verdict on the whole text written, as project::validate_strict_json gives it on that
  // text under the same limits.
  project::ContractResult<void> finish();

 private:
  project::ContractLimits limits_;
  core::StrictJsonStream stream_;
  bool exceeded_ = false;
};

}  // namespace norvex::design::compile_errors
