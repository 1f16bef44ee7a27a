#pragma once

// Compile masks in the source model. Takes the model and the page's contact analysis; gives the
// rectangles of its attached, expanded compile masks (corners normalised, in slot order) and,
// per slot, whether the object is compile-masked: decided by position for objects standing on
// the sheet by themselves, by their own hotspot for pins and entries of an unmasked owner, and
// passed down the ownership tree to what they own.

#include <cstdint>
#include <span>
#include <vector>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_mask_context {

std::vector<source_document::IntRect> collect_compile_mask_rects(const source_document::SourceDocument& model);

// The masked flag of every slot.
SourceRenderResult<source_document::MaskContext> build_mask_context(
    const source_document::SourceDocument& model, std::span<const source_document::IntRect> rects,
    const source_contacts::SourceContacts& contacts);

// A part standing on the sheet: masked when one mask holds its location and every counted end
// of it strictly inside (its location alone when it has no ends).
SourceRenderResult<bool> is_component_masked(const source_document::SourceDocument& model, source_document::Slot slot,
                                             std::int64_t x, std::int64_t y,
                                             std::span<const source_document::IntRect> rects,
                                             const source_contacts::SourceContacts& contacts);

// Down the ownership order: an undrawn slot is unmasked, a resolved owner's value passes to its
// unresolved children.
SourceRenderResult<void> propagate_mask_state(const source_document::SourceDocument& model,
                                              std::span<const source_document::Slot> order,
                                              std::vector<std::uint8_t>& masked, std::vector<std::uint8_t>& resolved);

}  // namespace norvex::schematic::source_mask_context
