#pragma once

// The draw-order class of an item: the native ordering and the import sort a document's items
// into three classes by kind (and, for the shapes that can be see-through, by Transparent).

#include <cstddef>
#include <span>

#include "sch/typed_record/sch_record.hpp"

namespace norvex::schematic {

// 0, 1 or 2; a position outside the list is class 0.
int draw_order_class(std::span<const sch::SchRecord> items, std::size_t position);

}  // namespace norvex::schematic
