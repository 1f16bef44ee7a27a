#pragma once

#include "schematic/svg/state/svg_writer_state.hpp"

namespace norvex::schematic::svg {

// Walks the document's commands in order into the state's body and definitions: groups as
// nested g elements with their ids and data attributes, transforms folded into the current
// matrix, clips as clip paths, every drawing command through the primitive writer. Fails with
// the first command that cannot be written, or InvalidStructure at the command count when a
// group, clip or transform is left open.
SvgRenderResult<void> render_svg_commands(SvgWriterState& state);

}  // namespace norvex::schematic::svg
