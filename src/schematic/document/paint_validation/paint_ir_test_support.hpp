#pragma once

// Small well-formed values of the drawing-command document for tests: a stroke that passes the
// style rules, sources whose keys are their locators' keys, and a letter-sized header.

#include <string>

#include "schematic/document/paint_ir/paint_ir.hpp"

namespace norvex::schematic::paint_ir::test_values {

// Pen width 0, one device pixel per K mil, not antialiased: realized as one whole device pixel.
Stroke valid_stroke();
// A persisted-UID source of the given record kind and unique ID, with its correct key; the owner
// key, when given, is written into the locator.
PaintSource uid_source(PaintRecordKind kind, std::string unique_id, std::optional<std::string> owner = std::nullopt,
                       PaintSourceRole role = PaintSourceRole::Object);
PaintIrDocument letter_header();

}  // namespace norvex::schematic::paint_ir::test_values
