#pragma once

// How the System pins of an explanation are read back: the two query bindings (exact, with a net
// or a terminal occurrence, or unresolved, ambiguous or not applicable with a reason), the
// explanation of one pin, and the link endpoints, each one of four forms told apart only by
// trying them in order. They read into the compiled-view query's own rows and variants, so the
// failures of a binding name the query's binding types; the rows' descriptions beside them give
// their members.

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "review_documents/naming_summaries.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::core::json_read {


template <>
struct JsonUntagged<design::QueryNetBinding> {
  static constexpr std::string_view name = "QueryNetBinding";
};

template <>
struct JsonUntagged<design::QueryTerminalBinding> {
  static constexpr std::string_view name = "QueryTerminalBinding";
};

template <>
struct JsonUntagged<design::ExplainedLinkEndpoint> {
  static constexpr std::string_view name = "ExplainedLinkEndpoint";
};

}  // namespace norvex::core::json_read
