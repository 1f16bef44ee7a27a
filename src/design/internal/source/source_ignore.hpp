#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/loaded_sources.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_index.hpp"

namespace norvex::design::internal::source {

// Handles ordered by document, then serial: the order of the flat tables kept by handle.
inline std::pair<std::uint64_t, std::uint64_t> handle_order_key(const ObjectHandle& handle) {
  return {handle.document_id, handle.serial};
}
struct HandleLess {
  bool operator()(const ObjectHandle& a, const ObjectHandle& b) const { return handle_order_key(a) < handle_order_key(b); }
};

// The compiler fields a pin's own parameter gives, by the parameter's name (compared ignoring case).
enum class PinOwnedField : std::uint8_t { DefaultNet, HiddenNetName, PinSelectionMemory, PinUniqueId };

// A parameter that describes its pin, with the pin it belongs to and the field it gives.
struct PinOwnedParameter {
  ObjectHandle pin;
  const sch::SchRecord* parameter = nullptr;
  PinOwnedField field = PinOwnedField::DefaultNet;
};

// The flag of a record's owner among the flags of the records before it in physical order
// (FileHeader records, then Additional records); a record without an owner gets false. An
// owner that does not stand before its record, or that lies in another warehouse, is refused.
DesignResult<bool> inherited_owner_flag(const std::optional<sch::schdoc::OwnerRef>& owner, std::uint64_t file_header_count,
                                        const std::vector<bool>& flags);

// False for the compiler's field names (DefaultNet, HiddenNetName, PinSelectionMemory, Comment,
// Net, Description, PinUniqueId), compared ignoring case.
bool is_plain_parameter_name(std::string_view name);

// The component-pin pairs of the document whose component and pin both take part.
std::vector<sch::schdoc::ComponentPinPair> list_unignored_component_pins(const sch::schdoc::SchDocument& document,
                                                                         const SourceIgnore& ignore);

// The DefaultNet, HiddenNetName, PinSelectionMemory and PinUniqueId parameters of pins that
// are not ignored, in physical order.
DesignResult<std::vector<PinOwnedParameter>> collect_pin_owned_parameters(const sch::schdoc::SchDocument& document,
                                                                          const SourceIgnore& ignore);

}  // namespace norvex::design::internal::source
