#pragma once

// The texts of a compilation's rows. A text the rows it is copied from already share is taken as
// it is held; any other is shared through the compilation's one table, so that rows that meet one
// text apart (every contact of a page, every context of one physical document) hold one copy.

#include <concepts>
#include <string_view>

#include "core/shared_text.hpp"

namespace norvex::design::internal::compilation {

inline core::SharedText row_text(core::SharedTextTable& texts, std::string_view text) { return texts.share(text); }

template <class Text>
  requires std::same_as<Text, core::SharedText>
core::SharedText row_text(core::SharedTextTable&, const Text& text) {
  return text;
}

}  // namespace norvex::design::internal::compilation
