#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::compiled_net {

// The name an endpoint is matched by: the endpoint's own name (borrowed) or the generated name
// of the bus member it stands for (owned).
class BusLabelMemberName {
 public:
  static BusLabelMemberName borrowed(std::string_view text) { return BusLabelMemberName(text); }
  static BusLabelMemberName owned(std::string text) { return BusLabelMemberName(std::move(text)); }

  std::string_view text() const { return owned_ ? std::string_view(text_) : view_; }
  bool is_owned() const { return owned_; }

 private:
  explicit BusLabelMemberName(std::string_view view) : view_(view) {}
  explicit BusLabelMemberName(std::string text) : text_(std::move(text)), owned_(true) {}
  std::string text_;
  std::string_view view_;
  bool owned_ = false;
};

// A port or net label written as a bus range (D[0..7]) whose endpoint stands for one member
// carries the member's position, not its name; stages that match endpoints by name need D3.
// The member's name is generated and charged to `generated_total` (written only on success);
// every other endpoint, a label that is no range, and a position past the range (the empty
// text) give borrowed texts and charge nothing. Errors that depend on the caller name its
// `phase`.
DesignResult<BusLabelMemberName> expand_bus_label_members(const CompiledEndpoint& endpoint,
                                                          const project::DesignLimits& limits,
                                                          std::uint64_t& generated_total, std::string_view phase);

}  // namespace norvex::design::internal::compiled_net
