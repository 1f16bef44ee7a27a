#pragma once

// The bytes of font files: the one bounds-checked big-endian reader every table reader uses,
// and the sources (memory or an open file) the name readers take bytes from.

#include "text/sfnt/big_endian_reader.hpp"
#include "text/sfnt/byte_source.hpp"
