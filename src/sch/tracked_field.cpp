#include "sch/tracked_field.hpp"

namespace norvex::sch {

TrackedText TrackedText::from_text(std::string text) {
  TrackedText t;
  t.value_as_read = text;
  t.value = std::move(text);
  return t;
}

TrackedText TrackedText::from_text_with_flags(std::string text, bool present, bool utf8_present, bool plain_present) {
  TrackedText t = from_text(std::move(text));
  t.present = present;
  t.utf8_present = utf8_present;
  t.plain_present = plain_present;
  return t;
}

}  // namespace norvex::sch
