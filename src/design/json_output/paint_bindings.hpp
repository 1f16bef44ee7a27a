#pragma once

// The writers of the paint bindings of a drawn page: the one writer of described rows, over the
// rows and their descriptions in paint_binding_types.hpp.

#include "design/json_output/json_members.hpp"
#include "design/json_output/paint_binding_types.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_keys.hpp"
