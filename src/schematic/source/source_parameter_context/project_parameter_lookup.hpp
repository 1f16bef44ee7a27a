#pragma once

// The value a board project gives a name: its parameters as the compile read them from the
// project file, searched the way every special string and formula of a sheet searches names.
// Takes the parameters, the name and the slot a refusal names; gives a borrowed text, nothing,
// or the fixed reason the value cannot be known for certain.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schematic/source/source_document/source_document.hpp"
#include "schematic/source/source_parameter_context/display_text.hpp"

namespace norvex::schematic::source_parameter_context {

using source_document::Slot;

// The project's parameters, name and value, in the project's order.
using ProjectParameters = std::vector<std::pair<std::string, std::string>>;

// Whether a non-ASCII name could still equal an ASCII name under Unicode lower-casing (every
// character of it lower-cases to an ASCII one, as the KELVIN SIGN does). A name that cannot is
// passed over by every search for an ASCII name, which it can never match under either
// comparison; one that can is refused, its comparison being unknown.
bool may_equal_ascii_name(std::string_view name);

// How a stored name meets a search for an ASCII name: it may be compared, it is passed over (it
// can match no ASCII name), or it is refused.
enum class ParameterNameUse { Compare, PassOver, Refuse };
ParameterNameUse parameter_name_use(std::string_view name);

// The project's value of a name (ASCII case ignored), refusing projects whose names collide by
// case and values that are formulas themselves; absent without a project or without that name.
NativeImportResult<std::optional<std::string_view>> find_project_parameter(const ProjectParameters* project,
                                                                           std::string_view name, Slot slot);
// The text, unless it is a formula itself or longer than the drawing budget.
NativeImportResult<std::string_view> check_document_parameter_value(Slot slot, std::string_view text);

}  // namespace norvex::schematic::source_parameter_context
