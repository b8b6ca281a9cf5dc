/*
 * Fetches print masks for the listing, through the cache if the writer has one, otherwise straight
 * into the mask area; mask_line then reads from whichever source the last fetch set.
 */
#include "programs/thermal_screen/listing_writer.h"

void ListingWriter::mask(int32_t m) {
    if (cache_ == nullptr) {
        load(m);
        return;
    }
    const auto key = std::make_pair(std::string(kalo.mask_file(2).view()), m);
    auto it = cache_->find(key);
    if (it == cache_->end()) {
        load(m);
        CachedMask c;
        c.found = mask_found_;
        c.count = std::clamp(msklines(), 0, 24);
        for (int32_t l = 1; l <= c.count; ++l) c.lines[static_cast<std::size_t>(l - 1)] = msktxt(l);
        it = cache_->emplace(key, c).first;
    }
    // Pointers into a std::map survive later insertions, but the cache must outlive their use and
    // keep this entry.
    cached_ = &it->second;
    cached_key_ = &it->first;
    mask_found_ = cached_->found;
}

void ListingWriter::load(int32_t m) {
    const int32_t r = rdmsk(kalo.mask_file(2), m);
    // A refused picture still counts as found, since the listing needs only text lines.
    mask_found_ = r == rdmsk_ok || r == rdmsk_picture_refused;
    cached_ = nullptr;
}

ListingWriter::Line ListingWriter::mask_line(int32_t l) const {
    if (!mask_found_ || l < 1 || l > 24) return Line();
    if (cached_ == nullptr) return msktxt(l);
    // Line 1 of a mask without lines reads blank by design.
    if (l > std::max(cached_->count, 1)) note_missing_line(cached_key_->first, cached_key_->second, l);
    return cached_->lines[static_cast<std::size_t>(l - 1)];
}
