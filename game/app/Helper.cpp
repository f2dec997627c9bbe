/*
 * Maps a colour and frame pair to one index shared by two parallel lists, the file names built in
 * init and the sprite frames that updateFrameCaches looks up by those names. Lookups by pair pass
 * through slotOf, which turns a bad pair into -1 and so into an empty answer. One lazily created
 * instance serves callers until end drops it. Number formatting is separate and depends only on
 * the stored locale.
 */
#include "app/Helper.h"

#include <climits>
#include <cstdio>

#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSDictionary.h"
#include "support/SharedInstances.h"

namespace {
Helper* g_helper = nullptr;

std::locale userLocale() {
    try {
        return std::locale("");
    } catch (const std::exception&) {
        return std::locale::classic();  // an unknown LANG is not an error of ours
    }
}
}  // namespace

Helper* Helper::singleton() {
    if (!g_helper) {
        // Registrations are used once: each new helper registers its own teardown.
        SharedInstances::registerReset("Helper", 45, [] { Helper::end(); });
        // The global is set only after init succeeds, so a failed start leaves it null and the
        // next call tries again.
        auto* h = new Helper();
        if (!h->init()) {
            h->release();
            return nullptr;
        }
        g_helper = h;
    }
    return g_helper;
}

void Helper::end() {
    Helper* h = g_helper;
    // Cleared before the release, so singleton cannot hand out a helper that is being destroyed; a
    // second call finds null and does nothing.
    g_helper = nullptr;
    if (h) h->release();
}

Helper::~Helper() = default;

bool Helper::init() {
    if (!NSObject::init()) return false;
    numberFormatter_ = userLocale();
    frameNameCache_.clear();
    frameNameCache_.reserve(kColorCount * kFramesPerColor);
    // Colour outside, frame inside: this order must match the arithmetic in slotOf.
    for (int32_t c = 1; c <= kColorCount; ++c)
        for (int32_t f = 0; f < kFramesPerColor; ++f) frameNameCache_.push_back(std::to_string(c) + "_" + std::to_string(f) + ".png");
    frameCache_.assign(frameNameCache_.size(), nullptr);
    const std::string resources = CCFileUtils::sharedFileUtils()->bundlePath();
    sameColorClearEffect1_ = NSDictionary::dictionaryWithContentsOfFile(resources + "/sccpointed.plist");
    sameColorClearEffect2_ = NSDictionary::dictionaryWithContentsOfFile(resources + "/sccpointed2.plist");
    return true;
}

int32_t Helper::slotOf(int32_t color, int32_t frame) {
    if (color < 1 || color > kColorCount || frame < 0 || frame >= kFramesPerColor) return -1;
    // Colours start at 1 and frames at 0, so colour 3, frame 45 gives 2 × 120 + 45 = 285, where
    // init put "3_45.png".
    return (color - 1) * kFramesPerColor + frame;
}

void Helper::updateFrameCaches() {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (std::size_t i = 0; i < frameNameCache_.size(); ++i) frameCache_[i] = cache->spriteFrameByName(frameNameCache_[i]);
}

std::string Helper::frameName(int32_t color, int32_t frame) const {
    const int32_t slot = slotOf(color, frame);
    return slot < 0 ? std::string() : frameNameCache_[static_cast<std::size_t>(slot)];
}

CCSpriteFrame* Helper::frame(int32_t color, int32_t frame) const {
    const int32_t slot = slotOf(color, frame);
    return slot < 0 ? nullptr : frameCache_[static_cast<std::size_t>(slot)].get();
}

std::string Helper::stringWithComma(int32_t number) const {
    const auto& punct = std::use_facet<std::numpunct<char>>(numberFormatter_);
    std::string grouping = punct.grouping();
    std::string separator(1, punct.thousands_sep());
    if (grouping.empty() || grouping[0] <= 0 || grouping[0] == CHAR_MAX) {
        grouping = "\3";
        separator = ",";
    }
    // Widened first, because negating the lowest int32_t would overflow in 32 bits.
    const long long value = number;
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Groups from the right: each grouping entry sizes one group, the last repeats; a non-positive or
    // CHAR_MAX entry ends the grouping.
    std::string out;
    std::size_t end = digits.size();
    std::size_t g = 0;
    std::vector<std::string> groups;
    while (end > 0) {
        // With grouping "\3\2", 1234567 splits into "567", "34", "12" and reads 12,34,567 with a
        // comma separator.
        const char size = grouping[std::min(g, grouping.size() - 1)];
        // A group as long as the remaining digits takes them all, so 123456 gets no leading
        // separator.
        if (size <= 0 || size == CHAR_MAX || static_cast<std::size_t>(size) >= end) {
            groups.push_back(digits.substr(0, end));
            break;
        }
        groups.push_back(digits.substr(end - static_cast<std::size_t>(size), static_cast<std::size_t>(size)));
        end -= static_cast<std::size_t>(size);
        ++g;
    }
    // Groups were collected from the right, so they are joined backwards.
    for (std::size_t i = groups.size(); i-- > 0;) {
        out += groups[i];
        if (i > 0) out += separator;
    }
    return value < 0 ? "-" + out : out;
}
