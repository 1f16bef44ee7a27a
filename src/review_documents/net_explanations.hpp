#pragma once

// How a net explanation is read back, with the System links it lists: a link explanation names
// the link and its physical connection, the link's three names (each a text or null), its
// endpoints and its System net binding; the explanation adds the target, its primary name, the
// reached board-design nets, the authored fields and the query issues. The explanation reads
// into the query's own row, the schema word taking no part in it.

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "review_documents/endpoint_explanations.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/naming_summaries.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::core::json_read {

namespace cv = design::compiled_view;

template <>
struct JsonRow<cv::NetExplanation> {
  static constexpr std::string_view kMembers[] = {"schema",      "target", "primary_name", "system_links",
                                                  "design_nets", "fields", "issues"};
  static constexpr RowShape shape{"NetExplanationC0", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::NetExplanation& r, ReadContext& ctx) {
    switch (i) {
      case 0: return rd::read_schema<rd::NetExplanationC0Schema>(in, ctx);
      case 1: return read_value(in, r.target, ctx);
      case 2: return rd::read_nullable_text(in, r.primary_name, ctx);
      case 3: return read_value(in, r.system_links, ctx);
      case 4: return read_value(in, r.design_nets, ctx);
      case 5: return read_value(in, r.fields, ctx);
      default: return read_value(in, r.issues, ctx);
    }
  }
};

}  // namespace norvex::core::json_read
