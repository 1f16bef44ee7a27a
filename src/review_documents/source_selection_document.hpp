#pragma once

// How the selection of one source object is read back: its schema word and the selection's
// eight members, into the query's own row, so that a selection read from a review equals the
// one the query gives when nothing has changed.

#include "core/json_read/row_reader.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "review_documents/endpoint_explanations.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/net_explanations.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::core::json_read {

template <>
struct JsonRow<cv::SourceSelection> {
  static constexpr std::string_view kMembers[] = {"schema", "selected", "page_ref", "expansion_complete", "pins",
                                                  "links",  "fields",   "nets",     "issues"};
  static constexpr RowShape shape{"SourceSelectionC0", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::SourceSelection& s, ReadContext& ctx) {
    switch (i) {
      case 0: return rd::read_schema<rd::SourceSelectionC0Schema>(in, ctx);
      case 1: return read_value(in, s.selected, ctx);
      case 2: return rd::read_nullable_identity(in, s.page_ref, ctx);
      case 3: return read_value(in, s.expansion_complete, ctx);
      case 4: return read_value(in, s.pins, ctx);
      case 5: return read_value(in, s.links, ctx);
      case 6: return read_value(in, s.fields, ctx);
      case 7: return read_value(in, s.nets, ctx);
      default: return read_value(in, s.issues, ctx);
    }
  }
};

}  // namespace norvex::core::json_read
