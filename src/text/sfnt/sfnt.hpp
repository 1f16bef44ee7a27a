#pragma once

// The bytes of font files: the one bounds-checked big-endian reader every table reader uses,
// the sources (memory or an open file) the name readers take bytes from, and the holder of whole
// font files the process shares.

#include "text/sfnt/big_endian_reader.hpp"
#include "text/sfnt/byte_source.hpp"
#include "text/sfnt/font_file_bytes.hpp"
