#pragma once

// Text measurement: takes a text as UTF-16 units, a size and a face's metrics, gives the width
// and height the text takes; no outline is read and nothing fails.

#include "text/text_metrics/text_extent.hpp"
