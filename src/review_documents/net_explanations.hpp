#pragma once

// How a net explanation is read back, with the System links it lists: a link explanation names
// the link and its physical connection, the link's three names (each a text or null), its
// endpoints and its System net binding; the explanation adds the target, its primary name, the
// reached board-design nets, the authored fields and the query issues. The explanation is
// described once beside the query's own row in design (views.hpp) and read into it, the schema
// word taking no part in it.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/json_rows/row_fields.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "review_documents/endpoint_explanations.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/naming_summaries.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::review_documents {

// The document's schema word as an enumeration of its one value, as the other review documents'.
enum class NetExplanationC0Schema : std::uint8_t { C0 };

}  // namespace norvex::review_documents

template <>
struct norvex::core::json_read::JsonEnum<norvex::review_documents::NetExplanationC0Schema> {
  static constexpr std::string_view kNames[] = {design::kNetExplanationC0Schema};
  static constexpr std::span<const std::string_view> names = kNames;
};
