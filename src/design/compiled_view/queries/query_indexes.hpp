#pragma once

// The look-ups one query makes into the sources of the definitions it reaches, answered from
// indexes built the first time a definition is reached and kept for the rest of the query
// (query_index_rows.hpp holds them, for the queries that read them).

#include <cstddef>
#include <memory>
#include <vector>

#include "core/special_members.hpp"

namespace norvex::design::compilation {
struct ValidatedCompiledView;
}  // namespace norvex::design::compilation

namespace norvex::design::compiled_view {

struct QueryDesignIndex;
struct QuerySystemIndex;

// Per-definition indexes of one query, built on first use.
class QueryIndexes {
 public:
  // Made and destroyed in query_indexes.cpp, where the indexes are complete.
  explicit QueryIndexes(const compilation::ValidatedCompiledView& view);
  NORVEX_DECLARE_MOVE_ONLY(QueryIndexes);

  const QueryDesignIndex& design(std::size_t definition);
  const QuerySystemIndex& system(std::size_t definition);

 private:
  const compilation::ValidatedCompiledView* view_;
  std::vector<std::unique_ptr<QueryDesignIndex>> design_;
  std::vector<std::unique_ptr<QuerySystemIndex>> system_;
};

}  // namespace norvex::design::compiled_view
