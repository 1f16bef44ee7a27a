#include "design/compilation/realized_source_index.hpp"

#include <variant>

#include "design/json_output/source_keys.hpp"
#include "design/json_output/json_sinks.hpp"

namespace norvex::design::compilation {

namespace jo = json_output;

std::string source_key_text(const jo::SchematicSourceKey& key) {
  auto buffer = jo::JsonByteVec::growable();
  write_json(buffer, key);
  return buffer.take();
}

std::string claim_text(std::string_view key_text, std::string_view physical_document_key) {
  std::string text;
  text.reserve(key_text.size() + physical_document_key.size());
  text.append(key_text).append(physical_document_key);
  return text;
}

RealizedSourceIndex::RealizedSourceIndex(const jo::CompilationDefinition& definition) : design_(&empty_) {
  if (definition.schematic) {
    for (const jo::SchematicPage& page : definition.schematic->pages) {
      auto [entry, fresh] = page_documents_.try_emplace(page.physical_document_key, PageDocument{page.document_path});
      if (!fresh && entry->second.first != page.document_path) entry->second.all_same = false;
    }
    const auto& bodies = definition.schematic->bodies;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      if (const auto* exact = std::get_if<jo::ObservedExact>(&bodies[i].source)) {
        exact_bodies_[source_key_text(exact->source_key)].push_back(i);
      }
    }
  }
  if (definition.source) {
    if (const auto* design = std::get_if<jo::CompilationDesignSource>(&*definition.source)) {
      design_ = design;
      for (std::size_t i = 0; i < design->source_bindings.size(); ++i) {
        const auto& b = design->source_bindings[i];
        bindings_[claim_text(source_key_text(b.source_key), b.physical_document_key)].push_back(i);
      }
      for (std::size_t i = 0; i < design->fields.size(); ++i) fields_[source_key_text(design->fields[i].source_key)].push_back(i);
    }
  }
}

std::span<const std::size_t> RealizedSourceIndex::group(const Groups& groups, std::string_view key) {
  const auto found = groups.find(key);
  if (found == groups.end()) return {};
  return found->second;
}

bool RealizedSourceIndex::pages_agree_on_document(std::string_view physical_document_key,
                                                  std::string_view document_path) const {
  const auto found = page_documents_.find(physical_document_key);
  return found == page_documents_.end() || (found->second.all_same && found->second.first == document_path);
}

std::span<const std::size_t> RealizedSourceIndex::exact_bodies(std::string_view key_text) const {
  return group(exact_bodies_, key_text);
}

std::span<const std::size_t> RealizedSourceIndex::bindings(std::string_view key_text,
                                                           std::string_view physical_document_key) const {
  return group(bindings_, claim_text(key_text, physical_document_key));
}

std::span<const std::size_t> RealizedSourceIndex::fields(std::string_view key_text) const {
  return group(fields_, key_text);
}

}  // namespace norvex::design::compilation
