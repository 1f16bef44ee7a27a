#pragma once

// Blankets on a mixed sheet: a blanket is drawn from its contacts only when its geometry is
// proved (a top-level, expanded, axis-aligned rectangle of four vertices owning nothing in
// scope), and the proof is checked against the document again before a painter trusts it.

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"

namespace norvex::schematic::source_contacts {

SourceRenderResult<BlanketActor> prove_blanket_actor(const SourceDocument& document, Slot root, Slot slot);
// InvalidSource "native Blanket actor is detached" or "native Blanket actor differs" at the
// first actor the document no longer matches.
SourceRenderResult<void> check_blanket_actors(std::span<const BlanketActor> actors, const SourceDocument& document);

}  // namespace norvex::schematic::source_contacts
