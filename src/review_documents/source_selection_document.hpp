#pragma once

// How the selection of one source object is read back: its schema word and the selection's
// eight members, described once and read into the query's own row, so that a selection read
// from a review equals the one the query gives when nothing has changed.

#include "core/json_read/described_rows.hpp"
#include "core/json_rows/row_fields.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "review_documents/endpoint_explanations.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/net_explanations.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::design::compiled_view {

constexpr auto describe(json_output::RowOf<SourceSelection>) {
  using R = SourceSelection;
  using namespace json_output;
  return row_fields("SourceSelectionC0", constant("schema", review_documents::kSourceSelectionC0Schema),
                    field("selected", &R::selected), nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    field("expansion_complete", &R::expansion_complete), field("pins", &R::pins),
                    field("links", &R::links), field("fields", &R::fields), field("nets", &R::nets),
                    field("issues", &R::issues));
}

}  // namespace norvex::design::compiled_view
