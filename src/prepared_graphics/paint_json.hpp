#pragma once

// The two JSON products of a drawn page: the paint bindings built from the finished drawing,
// and both documents written compactly under the output byte limit and read back strictly
// before they are accepted.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "design/budgets.hpp"
#include "design/drawing.hpp"
#include "design/json_documents.hpp"
#include "prepared_graphics/raw_sources.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"

namespace norvex::prepared_graphics {

inline constexpr std::string_view kNoExactSourceReason =
    "Drawing occurrence has no supported exact retained source locator";

// One binding per group in command order: exact to the retained record its source names, else
// unresolved (with one issue) for a group that stands for a record and not applicable for the
// rest. The digest named is `paint_sha256`, that of the drawing's text exactly as written.
SchematicGraphicsResult<design::PaintBindingsC0> build_paint_bindings(
    std::span<const schematic::paint_ir::PaintCommand> commands, std::string_view paint_sha256,
    design::PaintBindingScope scope, const RawSourceMap& sources, std::uint64_t max_graphical_links,
    std::uint64_t max_string_bytes, PaintSourceProofs* proofs = nullptr);

SchematicGraphicsResult<std::string> render_paint_bindings_c0_json(const design::PaintBindingsC0& bindings,
                                                                   const design::ContractLimits& limits);

// The room made for a drawing's text from the length its sink counted, the text's canonical
// form: the text as written is a little longer (at most 0.4% in the drawings at hand), and a text
// that outgrew its room would be copied whole into a buffer twice its size. The room is not free
// where the page's heap is taken in 2 MiB pages: the room past the text is left unwritten in the
// last of the pages the text reaches, and what the page allocates next lies beyond it.
std::uint64_t paint_text_room(std::uint64_t counted);

// `expected_bytes`, when not 0, the length the drawing's sink counted for its text: room for the
// text is made from it before the text is written. What is written does not depend on it.
SchematicGraphicsResult<std::string> render_schematic_paint_ir_json(const schematic::paint_ir::PaintIrDocument& document,
                                                                    const design::ContractLimits& limits,
                                                                    std::uint64_t expected_bytes = 0);

}  // namespace norvex::prepared_graphics
