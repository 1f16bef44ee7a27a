#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/loaded_sources.hpp"
#include "design/internal/source/source_records.hpp"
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

// What a parameter's name makes of it: the compiler field it is named after (compared ignoring
// case), or a plain parameter.
enum class ParameterNameClass : std::uint8_t {
  DefaultNet,
  HiddenNetName,
  PinSelectionMemory,
  Comment,
  Net,
  Description,
  PinUniqueId,
  Plain,
};
ParameterNameClass classify_parameter_name(std::string_view name);

// False for the compiler's field names (DefaultNet, HiddenNetName, PinSelectionMemory, Comment,
// Net, Description, PinUniqueId), compared ignoring case.
bool is_plain_parameter_name(std::string_view name);

// The class of every Parameter record's name of the document the sets were prepared for, told
// while its sheet was read: the later walks over a sheet's records find it here instead of
// reading each name again from a record long out of cache. Kept by physical position (FileHeader
// records, then Additional records), Plain for every other record, with the document's id and
// record lists to tell the document it was made for.
struct ParameterNameClasses {
  std::uint64_t document_id = 0;
  std::array<const sch::SchRecord*, 2> records{};
  std::array<std::size_t, 2> record_counts{};
  std::vector<ParameterNameClass> classes;
};

// The classes of the names of one document's records, for a walk over it: those the sets keep
// when they were told for this very document, else each name read afresh. A record that may
// have changed since it was read always has its name read.
class ParameterNames {
 public:
  ParameterNames(const sch::schdoc::SchDocument& document, const SourceIgnore& ignore);

  // The class of the record's name (Plain for a record that is no Parameter); `slot` is its place.
  ParameterNameClass of(const sch::SchRecord& record, const WarehouseSlot& slot) const {
    if (classes_ != nullptr && !record.may_have_changed()) {
      return classes_[slot.index + (slot.warehouse == sch::schdoc::Warehouse::Additional ? file_header_count_ : 0)];
    }
    return record.variant() == sch::SchRecordVariant::Parameter ? classify_parameter_name(parameter_name(record))
                                                                 : ParameterNameClass::Plain;
  }

 private:
  const ParameterNameClass* classes_ = nullptr;
  std::size_t file_header_count_ = 0;
};

// The component-pin pairs of the document whose component and pin both take part.
std::vector<sch::schdoc::ComponentPinPair> list_unignored_component_pins(const sch::schdoc::SchDocument& document,
                                                                         const SourceIgnore& ignore);

// The DefaultNet, HiddenNetName, PinSelectionMemory and PinUniqueId parameters of pins that
// are not ignored, in physical order.
DesignResult<std::vector<PinOwnedParameter>> collect_pin_owned_parameters(const sch::schdoc::SchDocument& document,
                                                                          const SourceIgnore& ignore);

}  // namespace norvex::design::internal::source
