/*
 * Builds store and review addresses as text around a numeric identifier and passes them to the
 * platform's URL opener, whose result is not reported.
 */
#include "KXUtility/KXRatingUtility.h"

#include <cstdio>

#include "platform/URLOpener.h"

std::string KXRatingUtility::iTunesURLWithID(uint32_t appID) {
    char buf[96];
    // Identifiers from 2^31 up come out negative: 4294967295 gives "id-1".
    std::snprintf(buf, sizeof buf, "http://itunes.apple.com/us/app/id%d?mt=8", static_cast<int>(appID));
    return buf;
}

std::string KXRatingUtility::reviewURLWithID(uint32_t appID) {
    char buf[160];
    // At most 114 characters plus the terminator, so nothing is cut.
    std::snprintf(buf, sizeof buf,
                  "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
                  "?type=Purple+Software&id=%d",
                  static_cast<int>(appID));
    return buf;
}

void KXRatingUtility::iTunesWithID(uint32_t appID) { platform::openURL(iTunesURLWithID(appID)); }
void KXRatingUtility::reviewWithID(uint32_t appID) { platform::openURL(reviewURLWithID(appID)); }
