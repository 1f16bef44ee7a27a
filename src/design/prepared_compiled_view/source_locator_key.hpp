#pragma once

#include <string>

#include "design/json_output/source_key_types.hpp"

namespace norvex::design::prepared_compiled_view {

// The canonical text of a locator: its members in byte order of their names, no white space,
// strings escaped only where JSON requires it and otherwise raw UTF-8. Equal locators give
// equal bytes on every run and machine.
std::string source_locator_text(const json_output::OwnedSourceLocator& locator);

// The key that names a locator, "source:sha256:" and the digest of its canonical text in 64
// lower-case hexadecimal digits. A child's locator carries its owner's key, which ties a pin to
// the very component it was drawn in.
std::string source_key_of_locator(const json_output::OwnedSourceLocator& locator);

}  // namespace norvex::design::prepared_compiled_view
