#pragma once

// The proof of a page's paint bindings against the drawing they claim to bind: the page and the
// digest of the exact bytes of its drawing-command document (`paint_sha256`, taken once as the
// text was written), every drawn occurrence bound once and nothing
// else, no source claimed where the drawing has none, and each sourced occurrence bound to
// exactly the retained record its group names.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/drawing.hpp"
#include "design/json_documents.hpp"
#include "prepared_graphics/raw_sources.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"

namespace norvex::prepared_graphics {

// Source key text to the positions, ascending, of the exact bindings bound to it.
using SourceBindingPositions = std::map<std::string, std::vector<std::uint64_t>, std::less<>>;

// Whether a group of this role stands for a record, so that a group of it without a source is
// unresolved rather than not applicable.
bool group_role_claims_source(schematic::paint_ir::PaintGroupKind role);

SchematicGraphicsResult<SourceBindingPositions> check_paint_bindings(
    std::span<const schematic::paint_ir::PaintCommand> commands, std::string_view paint_sha256,
    const design::PaintBindingsC0& bindings, const design::PaintBindingScope& expected_scope,
    const RawSourceMap& sources, std::uint64_t max_graphical_links, PaintSourceProofs* proofs = nullptr);

}  // namespace norvex::prepared_graphics
