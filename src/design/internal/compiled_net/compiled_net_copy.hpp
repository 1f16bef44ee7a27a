#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compiled_net {

inline constexpr std::string_view kCompiledNetCopyPhase = "compiled_net_copy";

// Asked before every reservation of a copy, with the resource the copy would report and the
// number it would request; a gate that answers false stands for an allocator that refuses, so
// that the error paths can be driven without exhausting memory.
class ReservationGate {
 public:
  virtual ~ReservationGate() = default;
  virtual bool allow(std::string_view resource, std::uint64_t requested) = 0;
};

// Deep copies of compiled nets for stages that hand on a list and keep their own: every list and
// text of the copy is reserved at its exact size, and a refused reservation ends the whole copy
// with AllocationFailed {"compiled_net_copy", the field being copied, its element count or byte
// length}. Nothing of a failed copy survives and the input never changes; an empty list or text
// reserves nothing and cannot fail.
DesignResult<std::vector<CompiledNet>> copy_compiled_nets(std::span<const CompiledNet> nets,
                                                          ReservationGate* gate = nullptr);
DesignResult<CompiledNet> copy_compiled_net(const CompiledNet& net, ReservationGate* gate = nullptr);

}  // namespace norvex::design::internal::compiled_net
