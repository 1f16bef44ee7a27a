#pragma once

// How the nets of board designs reached by an explained net are read back: the naming facts of
// one net (its origin one of two forms told apart by trying them), the summary of the net with
// its naming, and the summary or null that an endpoint explanation carries as its child net.

#include <optional>

#include "core/json_read/row_reader.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/view_readers.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::core::json_read {

namespace cv = design::compiled_view;

template <>
struct JsonRow<cv::NetNamingSummary> {
  static constexpr std::string_view kMembers[] = {"auto_named", "aliases", "original_name", "override_name", "origin"};
  static constexpr RowShape shape{"NetNamingSummary", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::NetNamingSummary& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.auto_named, ctx);
      case 1: return read_value(in, r.aliases, ctx);
      case 2: return rd::read_nullable_text(in, r.original_name, ctx);
      case 3: return rd::read_nullable_text(in, r.override_name, ctx);
      default: return read_value(in, r.origin, ctx);
    }
  }
};

template <>
struct JsonRow<cv::ChildNetSummary> {
  static constexpr std::string_view kMembers[] = {"target", "project_path", "name", "naming", "naming_complete"};
  static constexpr RowShape shape{"ChildNetSummary", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::ChildNetSummary& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.target, ctx);
      case 1: return read_value(in, r.project_path, ctx);
      case 2: return rd::read_nullable_text(in, r.name, ctx);
      case 3: return read_value(in, r.naming, ctx);
      default: return read_value(in, r.naming_complete, ctx);
    }
  }
};

}  // namespace norvex::core::json_read

namespace norvex::review_documents {

// A child net summary, or null for none; any fault of the summary is the wrapper's.
template <class In>
bool read_nullable_child_net(In& in, std::optional<design::compiled_view::ChildNetSummary>& out, ReadContext& ctx) {
  return core::json_read::read_nullable(
      in, out, "NullableChildNetSummary", ctx,
      [](auto& value, design::compiled_view::ChildNetSummary& summary, ReadContext& c) {
        return core::json_read::read_value(value, summary, c);
      });
}

}  // namespace norvex::review_documents
