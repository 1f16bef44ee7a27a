#include "schematic/source_parameter_context/display_text.hpp"

#include "core/unicode_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_parameter_context {

NativeImportResult<void> check_paint_text_units(std::string_view text) {
  // Each byte is at most one unit, so a short text needs no count.
  if (text.size() > kPaintTextUnitLimit && core::utf16_length(text) > kPaintTextUnitLimit) {
    return std::unexpected(NativeImportError::limit(kUtf16UnitLimit));
  }
  return {};
}

NativeImportResult<DisplayText> checked_paint_text(DisplayText text) {
  if (auto checked = check_paint_text_units(text.view()); !checked) return platform::forward_error(checked);
  return text;
}

}  // namespace norvex::schematic::source_parameter_context
