#include "schematic/source/source_image/image_resource_cache.hpp"

namespace norvex::schematic {

const CachedImageResource* ImageResourceCache::find_source(std::string_view source_sha256) const {
  const auto found = by_source_.find(source_sha256);
  return found == by_source_.end() ? nullptr : &found->second;
}

void ImageResourceCache::remember_source(std::string source_sha256, const NormalizedImageResource& resource,
                                         bool vector_source) {
  by_source_.try_emplace(std::move(source_sha256), CachedImageResource{resource, vector_source});
}

void ImageResourceCache::remember_encoding(std::string_view id, std::string_view encoded_sha256) {
  encodings_.emplace(std::string(id), std::string(encoded_sha256));
}

bool ImageResourceCache::encoded_from(std::string_view id, std::string_view encoded_sha256) const {
  return encodings_.contains(std::pair<std::string, std::string>(id, encoded_sha256));
}

}  // namespace norvex::schematic
