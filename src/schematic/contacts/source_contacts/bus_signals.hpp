#pragma once

// Whether a name or text stands for a slice of a bus: a name followed by a bracketed range such
// as "D[0..7]". The range ends are read without any number culture; ends whose reading would
// depend on one (non-ASCII characters) or on embedded NUL characters are refused.

#include <cstdint>
#include <string_view>

#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic::source_contacts {

// True when the text names a bus slice; UnsupportedAppearance with `slot` when a range end holds
// a non-ASCII character ("unqualified_native_bus_integer_culture") or a NUL
// ("unqualified_native_bus_integer_nul").
SourceRenderResult<bool> bus_signal_slice(std::uint64_t slot, std::string_view text);

}  // namespace norvex::schematic::source_contacts
