/*
 * Adds one atomically, so callers on different threads get different numbers.
 */
#include "sch/schlib/document_counter.hpp"

#include <atomic>

namespace norvex::sch::schlib {

std::uint64_t next_document_id() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1);
}

}  // namespace norvex::sch::schlib
