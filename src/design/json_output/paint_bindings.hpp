#pragma once

// The paint bindings of one drawn schematic page ("norvex_tembly.paint_bindings.c0"): the page
// they belong to, the digest of its drawing-command document, and for each occurrence drawn the
// sources it is bound to with the problems met while binding. Written compactly by the drawing
// road; the review bundle reads it back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_output/json_members.hpp"
#include "design/json_output/source_keys.hpp"

namespace norvex::design::json_output {

inline constexpr std::string_view kPaintBindingsSchema = "norvex_tembly.paint_bindings.c0";

struct PaintBindingScope {
  std::vector<std::string> instance_path;
  std::string document_path;
  std::optional<std::string> page_ref;     // written as null when the page has none
  std::optional<std::string> page_member;  // left out when there is none
  bool operator==(const PaintBindingScope&) const = default;
};

struct PaintOccurrenceBinding {
  std::string occurrence_id;
  SourceBindingStatus source_binding_status = SourceBindingStatus::Exact;
  std::vector<CompiledSourceKey> source_keys;
  std::vector<LocalIssue> issues;
  bool operator==(const PaintOccurrenceBinding&) const = default;
};

struct PaintBindingsC0 {
  std::string paint_sha256;  // hexadecimal digest of the page's drawing-command document
  PaintBindingScope scope;
  std::vector<PaintOccurrenceBinding> bindings;
  std::vector<QueryIssue> issues;
  bool operator==(const PaintBindingsC0&) const = default;
};

template <class Sink>
bool write_json(Sink& sink, const PaintBindingScope& scope) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str_array("instance_path", scope.instance_path) && o.str("document_path", scope.document_path) &&
         o.nullable_str("page_ref", scope.page_ref) && o.omitted_str("page_member", scope.page_member) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const PaintOccurrenceBinding& binding) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("occurrence_id", binding.occurrence_id) &&
         o.member("source_binding_status", [&](Sink& s) { return write_json(s, binding.source_binding_status); }) &&
         o.list("source_keys", binding.source_keys) && o.list("issues", binding.issues) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const PaintBindingsC0& bindings) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kPaintBindingsSchema) && o.str("paint_sha256", bindings.paint_sha256) &&
         o.field("scope", bindings.scope) && o.list("bindings", bindings.bindings) && o.list("issues", bindings.issues) &&
         o.close();
}

}  // namespace norvex::design::json_output
