#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace norvex::sch::schdoc {

// The authoring identity of one record: the document it belongs to and a serial unique there.
struct ObjectHandle {
  std::uint64_t document_id = 0;
  std::uint64_t serial = 0;
  bool operator==(const ObjectHandle&) const = default;
};

struct ObjectHandleHash {
  std::size_t operator()(const ObjectHandle& h) const noexcept {
    return std::hash<std::uint64_t>{}(h.document_id * 0x9E3779B97F4A7C15ULL ^ h.serial);
  }
};

}  // namespace norvex::sch::schdoc
