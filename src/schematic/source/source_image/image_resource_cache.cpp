/*
 * Shares picture results between the pages of a run through three tables behind one mutex:
 * resources by source digest, pairs of pixel id and PNG digest, and source digests by payload
 * object. Copies and SHA-256 work are done before the lock is taken, so it is held just for
 * lookups and inserts. Resources and encodings are only ever added, while digests of payloads that
 * are gone get swept out now and then.
 */
#include "schematic/source/source_image/image_resource_cache.hpp"

#include "core/sha256.hpp"

namespace norvex::schematic {

const CachedImageResource* ImageResourceCache::find_source(std::string_view source_sha256) const {
  const std::lock_guard guard(lock_);
  const auto found = by_source_.find(source_sha256);
  // The pointer is used after the lock is released. That holds because a map's entries stay in
  // place when others are inserted, and none is erased here.
  return found == by_source_.end() ? nullptr : &found->second;
}

void ImageResourceCache::remember_source(std::string source_sha256, const NormalizedImageResource& resource,
                                         bool vector_source) {
  CachedImageResource cached{resource, vector_source};
  const std::lock_guard guard(lock_);
  // If two pages made the same picture at once, the first entry stays and the second is dropped,
  // so pointers already handed out keep their contents.
  by_source_.try_emplace(std::move(source_sha256), std::move(cached));
}

void ImageResourceCache::remember_encoding(std::string_view id, std::string_view encoded_sha256) {
  std::pair<std::string, std::string> encoding(id, encoded_sha256);
  const std::lock_guard guard(lock_);
  encodings_.insert(std::move(encoding));
}

bool ImageResourceCache::encoded_from(std::string_view id, std::string_view encoded_sha256) const {
  const std::pair<std::string, std::string> encoding(id, encoded_sha256);
  const std::lock_guard guard(lock_);
  return encodings_.contains(encoding);
}

bool ImageResourceCache::made_here(std::string_view id, std::string_view encoded_sha256, std::string_view data_base64,
                                   std::uint64_t encoded_bytes, std::uint64_t width_px, std::uint64_t height_px) const {
  const std::lock_guard guard(lock_);
  // A run makes a few dozen resources at most, so they are looked through.
  for (const auto& [source, cached] : by_source_) {
    const NormalizedImageResource& made = cached.resource;
    // The long base64 text is compared last, after the cheap fields have ruled out other
    // resources.
    if (made.id == id && made.encoded_sha256 == encoded_sha256 && made.encoded_bytes == encoded_bytes &&
        made.width_px == width_px && made.height_px == height_px && made.data_base64 == data_base64) {
      return true;
    }
  }
  return false;
}

std::string ImageResourceCache::payload_source_digest(const std::shared_ptr<const std::string>& payload,
                                                      std::string_view source) {
  const auto same = [&](const KnownPayload& known) {
    // Neither owner ordering before the other means both share one owner. This also works once the
    // stored payload has expired, so a new object at an old address is not mistaken for it.
    return !known.payload.owner_before(payload) && !payload.owner_before(known.payload);
  };
  {
    const std::lock_guard guard(lock_);
    if (const auto found = payload_digests_.find(payload.get()); found != payload_digests_.end() && same(found->second)) {
      // The given source is not looked at on a hit, so callers must pick the same bytes from the
      // same payload each time.
      return found->second.source_sha256;
    }
  }
  // Digested outside the lock: pages drawn side by side wait on no one's picture but their own.
  std::string digest = core::sha256_hex(source);
  const std::lock_guard guard(lock_);
  // The entries of payloads gone are dropped once the entries have doubled since this was last done.
  if (payload_digests_.size() >= 2 * payload_digests_pruned_at_ + 16) {
    // The first sweep comes at 16 entries; if 10 of them survive, the next comes at 36.
    std::erase_if(payload_digests_, [](const auto& entry) { return entry.second.payload.expired(); });
    payload_digests_pruned_at_ = payload_digests_.size();
  }
  // Another thread may have added the same digest meanwhile, or a dead payload may have left an
  // entry at this address; assigning covers both.
  payload_digests_.insert_or_assign(payload.get(), KnownPayload{payload, digest});
  return digest;
}

}  // namespace norvex::schematic
