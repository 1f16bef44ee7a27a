#pragma once

// How the System pins of an explanation are read back: the two query bindings (exact, with a net
// or a terminal occurrence, or unresolved, ambiguous or not applicable with a reason), the
// explanation of one pin, and the link endpoints, each one of four forms told apart only by
// trying them in order. They read into the compiled-view query's own rows and variants, so the
// failures of a binding name the query's binding types.

#include "core/json_read/row_reader.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/system_readers.hpp"
#include "review_documents/naming_summaries.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::core::json_read {

namespace cv = design::compiled_view;

template <>
struct JsonRow<cv::ExactNetOccurrence> {
  static constexpr std::string_view kMembers[] = {"status", "target"};
  static constexpr RowShape shape{"ExactQueryNet", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::ExactNetOccurrence& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "exact", ctx) : read_value(in, r.target, ctx);
  }
};

template <>
struct JsonRow<cv::TerminalOccurrence> {
  static constexpr std::string_view kMembers[] = {"instance_path", "terminal_ref"};
  static constexpr RowShape shape{"TerminalOccurrence", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::TerminalOccurrence& r, ReadContext& ctx) {
    return i == 0 ? read_value(in, r.instance_path, ctx) : read_value(in, r.terminal_ref, ctx);
  }
};

template <>
struct JsonRow<cv::ExactTerminalOccurrence> {
  static constexpr std::string_view kMembers[] = {"status", "target"};
  static constexpr RowShape shape{"ExactQueryTerminal", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::ExactTerminalOccurrence& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "exact", ctx) : read_value(in, r.target, ctx);
  }
};

template <>
struct JsonUntagged<cv::QueryNetBinding> {
  static constexpr std::string_view name = "QueryNetBinding";
};
template <>
struct JsonUntagged<cv::QueryTerminalBinding> {
  static constexpr std::string_view name = "QueryTerminalBinding";
};

template <>
struct JsonRow<cv::EndpointExplanation> {
  static constexpr std::string_view kMembers[] = {"source",        "module",        "connector",
                                                  "pin_number",    "pin_name",      "snapshot_name",
                                                  "resolved_snapshot_name", "child_binding", "system_net_binding",
                                                  "child_net"};
  static constexpr RowShape shape{"EndpointExplanation", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::EndpointExplanation& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.source, ctx);
      case 1: return rd::read_nullable_text(in, r.module, ctx);
      case 2: return rd::read_nullable_text(in, r.connector, ctx);
      case 3: return rd::read_nullable_text(in, r.pin_number, ctx);
      case 4: return rd::read_nullable_text(in, r.pin_name, ctx);
      case 5: return rd::read_nullable_text(in, r.snapshot_name, ctx);
      case 6: return rd::read_nullable_text(in, r.resolved_snapshot_name, ctx);
      case 7: return read_value(in, r.child_binding, ctx);
      case 8: return read_value(in, r.system_net_binding, ctx);
      default: return rd::read_nullable_child_net(in, r.child_net, ctx);
    }
  }
};

template <>
struct JsonRow<cv::PresentEndpointExplanation> {
  static constexpr std::string_view kMembers[] = {"status", "endpoint"};
  static constexpr RowShape shape{"PresentEndpointExplanation", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, cv::PresentEndpointExplanation& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "present", ctx) : read_value(in, r.endpoint, ctx);
  }
};

template <>
struct JsonUntagged<cv::ExplainedLinkEndpoint> {
  static constexpr std::string_view name = "ExplainedLinkEndpoint";
};

}  // namespace norvex::core::json_read
