/*
 * Supplies the anchor points of the record kinds that have a location. Kinds with a graphical part
 * hand over to graphical_anchor_points; sheet symbols and text items split their own location and
 * leave the second point empty.
 */
#include "sch/components/components_kinds.hpp"

#include "sch/primitives/sheet_header_record.hpp"

namespace norvex::sch {
AnchorPoints anchor_points(const ComponentRecord& record) { return graphical_anchor_points(record.graphical); }
AnchorPoints anchor_points(const SheetSymbolRecord& record) {
  return AnchorPoints{point_parts(record.location), std::nullopt};
}
AnchorPoints anchor_points(const TextItemRecord& record) {
  return AnchorPoints{point_parts(record.location), std::nullopt};
}
AnchorPoints anchor_points(const HarnessSplice& record) { return graphical_anchor_points(record.graphical); }
AnchorPoints anchor_points(const HarnessLayoutLabel& record) {
  return graphical_anchor_points(record.graphical);
}

}  // namespace norvex::sch
