#pragma once

// The pictures one run has already turned into drawing resources. A picture shown on several
// pages is decoded and encoded once: a later page takes the resource its source bytes became,
// held to that page's own budgets exactly as a fresh decode would be. The run also remembers
// which PNG encodings it made from which pixels, so that a page writer handed those resources
// can trust their pixel ids without decoding the pictures again. Pages drawn side by side share
// it: each call holds the cache's lock, and a resource once remembered is never changed or let go
// while the cache lives.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "schematic/source/source_image/image_resources.hpp"

namespace norvex::schematic {

// A resource as a picture's source bytes became it.
struct CachedImageResource {
  NormalizedImageResource resource;
  bool vector_source = false;  // rasterised from SVG rather than decoded from a raster format
};

class ImageResourceCache {
 public:
  // The resource the source bytes with this SHA-256 became, or none; it stays as it is for as
  // long as the cache lives.
  const CachedImageResource* find_source(std::string_view source_sha256) const;
  void remember_source(std::string source_sha256, const NormalizedImageResource& resource, bool vector_source);

  // Records that the PNG with `encoded_sha256` was encoded here from the pixels named `id`.
  void remember_encoding(std::string_view id, std::string_view encoded_sha256);
  bool encoded_from(std::string_view id, std::string_view encoded_sha256) const;
  // Whether a resource of this id, digest, data and sizes is one this run made of a picture's
  // pixels and remembered for the picture's source bytes: its data is then an encoding made here
  // of the pixels of its id, at that size, with that digest.
  bool made_here(std::string_view id, std::string_view encoded_sha256, std::string_view data_base64,
                 std::uint64_t encoded_bytes, std::uint64_t width_px, std::uint64_t height_px) const;

  // The SHA-256 of `source`, the bytes picked from `payload` to decode its picture from
  // (embedded_image_source), taken once for as long as that payload lives: a sheet's picture is
  // named so by the decoding ahead, the rows' memory estimate, the page's wait for its pictures
  // and its painter, each from the one row the sheet's reader shares with them all. A payload is
  // known by the object shared and its owner, which is held weakly: while the entry lives no other
  // payload can take that object's place, and the row's bytes themselves go with their last owner.
  std::string payload_source_digest(const std::shared_ptr<const std::string>& payload, std::string_view source);

 private:
  struct KnownPayload {
    std::weak_ptr<const std::string> payload;
    std::string source_sha256;
  };

  mutable std::mutex lock_;
  std::map<const std::string*, KnownPayload> payload_digests_;
  std::size_t payload_digests_pruned_at_ = 0;  // their count when those of payloads gone were last dropped
  std::map<std::string, CachedImageResource, std::less<>> by_source_;
  std::set<std::pair<std::string, std::string>, std::less<>> encodings_;
};

}  // namespace norvex::schematic
