#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"
#include "design/source/handle_set.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_index.hpp"

namespace norvex::design::source {

using sch::schdoc::ObjectHandle;

// Handles ordered by document, then serial: the order of the flat tables kept by handle.
inline std::pair<std::uint64_t, std::uint64_t> handle_order_key(const ObjectHandle& handle) {
  return {handle.document_id, handle.serial};
}
struct HandleLess {
  bool operator()(const ObjectHandle& a, const ObjectHandle& b) const { return handle_order_key(a) < handle_order_key(b); }
};

struct BindingCache;  // source_fields.hpp

// The records of a document that take no part in a compile: `ignored` holds every record
// marked IgnoreOnLoad and everything attached below it; `unattached` every parameter named
// after a compiler field (but the one Comment a component keeps) and everything below it.
struct SourceIgnore {
  HandleSet ignored;
  HandleSet unattached;
  // Where the document's components bound under these sets are kept once a stage binds them, so
  // that every later stage reads that binding instead of binding the document again. The sets
  // prepared for a document keep one; any other set binds afresh on each call.
  std::shared_ptr<BindingCache> bindings;

  bool excludes(const ObjectHandle& handle) const { return ignored.contains(handle) || unattached.contains(handle); }
};

// A parameter that describes its pin, with the pin it belongs to.
struct PinOwnedParameter {
  ObjectHandle pin;
  const sch::SchRecord* parameter = nullptr;
};

DesignResult<SourceIgnore> prepare_source_ignore(const sch::schdoc::SchDocument& document,
                                                 const project::DesignLimits& limits);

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

}  // namespace norvex::design::source
