#pragma once

// The drawing of one schematic page, from the parsed sheet to an SVG page, as the design's
// prepared graphics call it.
//
// `build_schdoc_paint_ir` takes the parsed SchDoc, the call's `SchDocPaintOptions`, the page's
// `PreparedDocumentContext` (its path, the project and its parameters, the sheet number and
// total, and the modified time, which `windows_file_time_from_unix_nanoseconds` turns into the
// form the page's special strings read) and the item painters (`default_item_painters()`). It
// gives the page's drawing-command document, bounded, well formed and traced to the sheet's
// records, whose sources name their records' kinds as `identity_record_kind` does, or the first
// `SourceRenderError`; `check_page_inputs` is its first step alone. `svg::render_paint_ir_svg`
// takes such a document, the `SvgRenderOptions` and an output byte limit, checks the document
// again and gives one SVG page, whole, or the first `SvgRenderError`. Nothing of a failed page is
// handed out.
// `give_back_page_commands` hands a drawn page's commands back once the page is written, so that
// the next page drawn on the same thread fills their room; `make_page_command_room` makes that
// room, for the most commands a page may hold, before a thread's first page.
//
// On its way a page is imported (page/), its contacts are analysed (contacts/), its items are
// drawn by the painters (contact_painters/, painters/) from the source model (source/) through
// the paint sink (paint_sink/) into the drawing-command document (document/), which the SVG
// writer (svg/) writes.

#include "schematic/page/source_schdoc/schdoc_paint_ir.hpp"
#include "schematic/source/source_document/source_kind_codes.hpp"
#include "schematic/source/source_parameter_context/runtime_system_service.hpp"
#include "schematic/svg/state/svg_render_options.hpp"
#include "schematic/svg/svg_render.hpp"
