#pragma once

#include <string>
#include <string_view>

namespace norvex::sch::schlib {

// The full Unicode lower-case mapping of a whole text (the final sigma rule included), the
// rule under which storage names, Storage rows and library references are compared.
std::string lower_case_name(std::string_view utf8);

}  // namespace norvex::sch::schlib
