#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sch/kind_fields/coordinates.hpp"

namespace norvex::sch {

// Paths and outlines are stored as LocationCount vertices under X{i}/Y{i} and
// ExtraLocationCount more under EX{i}/EY{i}, i counting on from the first vertex.
inline constexpr std::size_t kMaxCanonicalVertexTotal = 32817;  // 32767 + 50
inline constexpr std::size_t kPlainVertexKeys = 50;             // written records use X/Y up to here

using VertexList = std::vector<SchPoint>;

// What a vertex key names: X3 the whole x of vertex 3, EY60_Frac the fraction of the y of extra
// vertex 60.
struct VertexKeyParts {
  std::size_t index = 0;
  bool extra = false;
  bool y = false;
  bool fraction = false;
};

// The parts of a key spelled as the vertex keys are (any ASCII case, the number without leading
// zeros, at most kMaxCanonicalVertexTotal); none for any other key, which no vertex reads.
std::optional<VertexKeyParts> vertex_key_parts(std::string_view key);

SchResult<VertexList> parse_vertex_list(const RawFields& fields);
SchPoint read_vertex(std::int64_t location_count, const RawFields& fields, std::size_t index);
bool vertex_has_invalid_parts(const RawFields& fields, std::size_t index);

// Writes the whole list: LocationCount and ExtraLocationCount, every vertex (set in place when
// stored) and the removal of vertices beyond a shortened list. Runs in one pass over the record.
SchResult<void> write_vertex_list(bool from_record, bool upper_case_keys, RawFields& out, const VertexList& vertices,
                                  std::size_t count_as_read, bool counts_changed, bool drop_zero_wholes);

// Each vertex as (x, y) in mils.
std::vector<std::pair<double, double>> path_vertices_mils(const VertexList& vertices);

}  // namespace norvex::sch
