#pragma once

#include <cstdint>
#include <utility>

#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/sch_error.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

// A record of a kind whose own fields are not read: its common part and its whole field map,
// which writes back unchanged.
template <class T>
SchResult<T> parse_common_only_record(RawFields fields) {
  auto common = parse_record_common(std::move(fields));
  if (!common) return platform::forward_error(common);
  T record;
  record.common = std::move(*common);
  return record;
}

// A new record of such a kind: the authored common part, with or without its UniqueID (the draw
// advances `state` either way).
template <class T>
SchResult<T> author_common_only_record(std::uint64_t& state, bool keeps_unique_id) {
  T record;
  record.common = new_authored_record_common(state);
  if (!keeps_unique_id) record.common.clear_unique_id();
  return record;
}

}  // namespace norvex::sch
