#pragma once

// How a net explanation is read back, with the System links it lists: a link explanation names
// the link and its physical connection, the link's three names (each a text or null), its
// endpoints and its System net binding; the explanation adds the target, its primary name, the
// reached board-design nets, the authored fields and the query issues. The explanation is
// described once and read into the query's own row, the schema word taking no part in it.

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/json_rows/row_fields.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "review_documents/endpoint_explanations.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/naming_summaries.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::design::compiled_view {

constexpr auto describe(json_output::RowOf<NetExplanation>) {
  using R = NetExplanation;
  using namespace json_output;
  return row_fields("NetExplanationC0", constant("schema", review_documents::kNetExplanationC0Schema),
                    field("target", &R::target), nullable("primary_name", &R::primary_name, "NullableText"),
                    field("system_links", &R::system_links), field("design_nets", &R::design_nets),
                    field("fields", &R::fields), field("issues", &R::issues));
}

}  // namespace norvex::design::compiled_view
