#pragma once

// How the selection of one source object is read back: its schema word and the selection's
// eight members, described once beside the query's own row in design (views.hpp) and read into
// it, so that a selection read from a review equals the one the query gives when nothing has
// changed.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/json_read/described_rows.hpp"
#include "core/json_rows/row_fields.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "review_documents/endpoint_explanations.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/net_explanations.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::review_documents {

// The document's schema word as an enumeration of its one value, as the other review documents'.
enum class SourceSelectionC0Schema : std::uint8_t { C0 };

}  // namespace norvex::review_documents

template <>
struct norvex::core::json_read::JsonEnum<norvex::review_documents::SourceSelectionC0Schema> {
  static constexpr std::string_view kNames[] = {design::kSourceSelectionC0Schema};
  static constexpr std::span<const std::string_view> names = kNames;
};
