#pragma once

// The schematic hierarchy a1 as a typed record (the copy the design b0 product carries), and its
// JSON form. Every row and every object inside one keeps the members it does not name as
// additional properties, written after its own members in ascending name order; a name equal to
// one of its own fails the write with "additional property collides with a known field". Maps of
// JSON values are written in ascending name order at their first level; objects inside their
// values keep their order. Each row is written by the one writer of described rows, its members in the order its
// description in hierarchy_row_types.hpp lists them; a user that only builds or reads the rows
// includes that header instead.

#include "design/internal/json_output/hierarchy_row_types.hpp"
#include "design/json_documents.hpp"
