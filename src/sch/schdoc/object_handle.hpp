#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/seeded_hash.hpp"

namespace norvex::sch::schdoc {

// The authoring identity of one record: the document it belongs to and a serial unique there.
struct ObjectHandle {
  std::uint64_t document_id = 0;
  std::uint64_t serial = 0;
  bool operator==(const ObjectHandle&) const = default;
};

struct ObjectHandleHash {
  std::size_t operator()(const ObjectHandle& h) const noexcept { return core::WordHash{}({h.document_id, h.serial}); }
};

}  // namespace norvex::sch::schdoc
