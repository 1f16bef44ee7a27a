#pragma once

// How the authored fields of a net explanation or a source selection are read back: the field
// key (a definition, a schematic source key and Name or Text), each impact of the field at one
// net occurrence, and the explanation that holds the key with its impacts. They read into the
// compiled-view query's own rows, so a document read equals the derivation member by member.

#include "core/json_read/row_reader.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/view_readers.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::core::json_read {

namespace cv = design::compiled_view;

template <>
struct JsonRow<cv::FieldKey> {
  static constexpr std::string_view kMembers[] = {"definition_ref", "source_key", "field"};
  static constexpr RowShape shape{"FieldKey", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::FieldKey& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.definition_ref, ctx);
      case 1: return read_value(in, r.source_key, ctx);
      default: return read_value(in, r.field, ctx);
    }
  }
};

template <>
struct JsonRow<cv::FieldImpact> {
  static constexpr std::string_view kMembers[] = {"target",          "project_path", "name",   "page_ref", "physical_document_key",
                                                  "effective_value", "removed"};
  static constexpr RowShape shape{"FieldImpact", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::FieldImpact& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.target, ctx);
      case 1: return read_value(in, r.project_path, ctx);
      case 2: return rd::read_nullable_text(in, r.name, ctx);
      case 3: return rd::read_nullable_identity(in, r.page_ref, ctx);
      case 4: return read_value(in, r.physical_document_key, ctx);
      case 5: return read_value(in, r.effective_value, ctx);
      default: return read_value(in, r.removed, ctx);
    }
  }
};

template <>
struct JsonRow<cv::FieldExplanation> {
  static constexpr std::string_view kMembers[] = {"key", "project_path", "raw_value", "impacts"};
  static constexpr RowShape shape{"FieldExplanation", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::FieldExplanation& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.key, ctx);
      case 1: return read_value(in, r.project_path, ctx);
      case 2: return read_value(in, r.raw_value, ctx);
      default: return read_value(in, r.impacts, ctx);
    }
  }
};

}  // namespace norvex::core::json_read
