#pragma once

// The local source stage. It takes the loaded design, its logical hierarchy and the limits, and
// gives one SheetInput per logical document, in order: the sheet's parameters, those of its
// sheet symbols, and its scalar and aggregate sources, which the local compile and the
// component paths read. The rows the stages after the local compile share stand in `rows/`.

#include "design/internal/sheet_inputs/sources/local_sources.hpp"
