#pragma once

// The paint bindings of one drawn schematic page ("norvex_tembly.paint_bindings.c0"): the page
// they belong to, the digest of its drawing-command document, and for each occurrence drawn the
// sources it is bound to with the problems met while binding. Written compactly by the drawing
// road; the review bundle reads it back, both from the descriptions below.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_output/row_fields.hpp"
#include "design/json_output/source_key_types.hpp"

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

// ---- The members of each row in their JSON order

constexpr auto describe(RowOf<PaintBindingScope>) {
  using R = PaintBindingScope;
  return row_fields("PaintBindingScope", field("instance_path", &R::instance_path),
                    field("document_path", &R::document_path), nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    omitted("page_member", &R::page_member));
}

constexpr auto describe(RowOf<PaintOccurrenceBinding>) {
  using R = PaintOccurrenceBinding;
  return row_fields("PaintOccurrenceBinding", field("occurrence_id", &R::occurrence_id),
                    field("source_binding_status", &R::source_binding_status), field("source_keys", &R::source_keys),
                    field("issues", &R::issues));
}

constexpr auto describe(RowOf<PaintBindingsC0>) {
  using R = PaintBindingsC0;
  return row_fields("PaintBindingsC0", constant("schema", kPaintBindingsSchema),
                    field("paint_sha256", &R::paint_sha256), field("scope", &R::scope),
                    field("bindings", &R::bindings), field("issues", &R::issues));
}

}  // namespace norvex::design::json_output
