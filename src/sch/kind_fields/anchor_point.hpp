#pragma once

#include <cstdint>
#include <optional>

namespace norvex::sch {

// A stored point as its four record values: whole parts in units of 10 mils and fraction parts
// in 1/100000 of a unit.
struct PointParts {
  std::int64_t x = 0;
  std::int64_t x_frac = 0;
  std::int64_t y = 0;
  std::int64_t y_frac = 0;
};

// The points a record's writer stores as Location and Corner; the record writer checks that
// they fit their fields before anything is written.
struct AnchorPoints {
  std::optional<PointParts> location;
  std::optional<PointParts> corner;
};

}  // namespace norvex::sch
