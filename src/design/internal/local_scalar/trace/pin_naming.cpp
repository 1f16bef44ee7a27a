/*
 * Gives pins a fixed order, so that the pin chosen to name a net does not depend on the order in
 * which pins are listed. Keys are compared one at a time and the first that differs decides; a
 * later key matters only when all before it tie.
 */
#include "design/internal/local_scalar/trace/pin_naming.hpp"

#include "core/unicode_text.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::trace {
namespace {

const LocalComponent& component_of(const LocalPin& pin, std::span<const LocalComponent> components) {
  // Only active pins are compared, and each has its component; the empty row keeps a broken
  // reference from reading outside the list.
  static const LocalComponent kNone;
  return pin.component < components.size() ? components[pin.component] : kNone;
}

// A weak ordering does not convert to a strong one by itself, so the natural order's result is
// mapped by hand.
std::strong_ordering as_strong(std::weak_ordering order) {
  return order < 0   ? std::strong_ordering::less
         : order > 0 ? std::strong_ordering::greater
                     : std::strong_ordering::equal;
}

}  // namespace

DesignResult<std::strong_ordering> compare_pins_for_naming(const LocalPin& a, const LocalPin& b,
                                                           std::span<const LocalComponent> components) {
  const LocalComponent& ca = component_of(a, components);
  const LocalComponent& cb = component_of(b, components);
  auto designators = naming::compare_alpha_numeric(ca.designator, cb.designator);
  if (!designators) return platform::forward_error(designators);
  // A tie means equal in natural order, and the comparison goes on to the next key.
  if (*designators != 0) return as_strong(*designators);
  auto pins = naming::compare_alpha_numeric(a.designator, b.designator);
  if (!pins) return platform::forward_error(pins);
  if (*pins != 0) return as_strong(*pins);
  if (auto order = ca.current_part_id <=> cb.current_part_id; order != 0) return order;
  if (auto order = a.location.x <=> b.location.x; order != 0) return order;
  // The fraction counts only when the whole parts are equal: x 4 with fraction 9 comes before x 5
  // with fraction 0.
  if (auto order = a.location.x_frac <=> b.location.x_frac; order != 0) return order;
  if (auto order = a.location.y <=> b.location.y; order != 0) return order;
  if (auto order = a.location.y_frac <=> b.location.y_frac; order != 0) return order;
  if (auto order = core::compare_utf16_units(ca.uid, cb.uid); order != 0) return order;
  if (auto order = core::compare_utf16_units(a.uid, b.uid); order != 0) return order;
  if (auto order = ca.source_object_id <=> cb.source_object_id; order != 0) return order;
  // The last key: the result is equal only when this and every key above tie, as when a pin is
  // compared with itself.
  return a.source_object_id <=> b.source_object_id;
}

}  // namespace norvex::design::internal::local_scalar::trace
