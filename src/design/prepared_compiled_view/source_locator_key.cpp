/*
 * Writes a locator as JSON text by hand and hashes that text into its key. Both locator forms
 * start with the same head, add one member of their own and share the closing brace. A change to a
 * single byte of this layout changes the keys, and through the owner key also those of the
 * children.
 */
#include "design/prepared_compiled_view/source_locator_key.hpp"

#include <fmt/format.h>

#include <iterator>

#include "core/json.hpp"
#include "core/overloaded.hpp"
#include "core/sha256.hpp"

namespace norvex::design::prepared_compiled_view {

namespace {

// Leaves the object open for the caller's last member, which must sort after "record_kind". The
// kind is written unescaped, so it has to be plain text such as "persisted_uid"; a missing owner
// is written as null, not left out.
void append_head(std::string& out, std::string_view kind, const std::optional<std::string>& owner_source_key,
                 json_output::SchematicObjectKind record_kind) {
  out += "{\"kind\":\"";
  out += kind;
  out += "\",\"owner_source_key\":";
  if (owner_source_key) {
    core::append_json_string(out, *owner_source_key);
  } else {
    out += "null";
  }
  out += ",\"record_kind\":";
  core::append_json_string(out, json_output::schematic_object_kind_name(record_kind));
}

}  // namespace

std::string source_locator_text(const json_output::OwnedSourceLocator& locator) {
  std::string text;
  std::visit(core::Overloaded{
                 [&](const json_output::PersistedUidLocator& l) {
                   append_head(text, "persisted_uid", l.owner_source_key, l.record_kind);
                   text += ",\"unique_id\":";
                   core::append_json_string(text, l.unique_id);
                 },
                 [&](const json_output::SourceOrdinalLocator& l) {
                   append_head(text, "source_ordinal", l.owner_source_key, l.record_kind);
                   fmt::format_to(std::back_inserter(text), ",\"source_ordinal\":{}", l.source_ordinal);
                 },
             },
             locator);
  text += '}';
  return text;
}

std::string source_key_of_locator(const json_output::OwnedSourceLocator& locator) {
  return "source:sha256:" + core::sha256_hex(source_locator_text(locator));
}

}  // namespace norvex::design::prepared_compiled_view
