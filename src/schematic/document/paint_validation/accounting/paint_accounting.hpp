#pragma once

// The canonical size of a whole document, of one command and of one resource, walked member by
// member in written order into a CanonicalSizeCounter. On success the counter's byte total has
// grown by the value's canonical length and its UTF-16 total by the units of its string values.

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/document/paint_validation/accounting/canonical_size.hpp"

namespace norvex::schematic::paint_validation {

PaintValidationResult<> account_paint_header(const paint_ir::PaintIrDocument& document, CanonicalSizeCounter& counter);
// With `sizes`, the command's source is counted as SourceSizes says.
PaintValidationResult<> account_paint_command(const paint_ir::PaintCommand& command, CanonicalSizeCounter& counter,
                                              SourceSizes* sizes = nullptr);
PaintValidationResult<> account_end_group_command(const paint_ir::EndGroup& group,
                                                  const paint_ir::PaintExtensions& extensions,
                                                  CanonicalSizeCounter& counter);
PaintValidationResult<> account_paint_resource(const paint_ir::PaintResource& resource, CanonicalSizeCounter& counter);

}  // namespace norvex::schematic::paint_validation
