#pragma once

// What the mixed analysis and the painters' mixed queries share about ends and connections: the
// text an end is named by, whether it stands on the harness side, and whether a point lies on a
// connection.

#include <cstdint>
#include <string_view>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/contacts/source_contacts/parts.hpp"
#include "schematic/contacts/source_contacts/storage.hpp"

namespace norvex::schematic::source_contacts {

// The text an end of `kind` at `slot` is named by: a pin's, port's, sheet entry's or harness
// entry's Name, a power port's text; the empty text for harness connectors, bus entries and
// generated ends. InvalidSource "native mixed pin source kind differs" when the record is not of
// the family the kind names.
SourceRenderResult<std::string_view> contact_source_text(const SourceDocument& document, std::uint8_t kind, Slot slot);
// A harness connector end, or a port or sheet entry end whose record has a harness type.
bool endpoint_is_harness_side(const SourceDocument& document, std::uint8_t tag, Slot slot);
// Whether the point lies on a straight piece of the connection (never on a closed one).
SourceRenderResult<bool> point_on_connection_path(const ContactConnection& connection, std::int64_t x,
                                                  std::int64_t y);
// A corner vertex of the connection at the point, or (with `allow_inside`, not closed) the point
// on one of its pieces.
SourceRenderResult<bool> endpoint_on_connection(const ContactConnection& connection, std::int64_t x, std::int64_t y,
                                                bool allow_inside);

}  // namespace norvex::schematic::source_contacts
