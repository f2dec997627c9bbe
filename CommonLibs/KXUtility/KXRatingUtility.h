// Opens the store page or the review page of the application through the platform's URL opener, which
// opens only http and https addresses: the review page ("itms-apps:") is therefore refused on this
// platform, and the store page goes to the browser when one is available.
//
//   KXRatingUtility::iTunesWithID(NSBundle_KXNSBundleExtention::iTunesSaleID());
#pragma once

#include <cstdint>
#include <string>

class KXRatingUtility {
public:
    static void iTunesWithID(uint32_t appID);
    static void reviewWithID(uint32_t appID);

    // The addresses, with the identifier written signed ("%d").
    static std::string iTunesURLWithID(uint32_t appID);  // "http://itunes.apple.com/us/app/id<ID>?mt=8"
    static std::string reviewURLWithID(uint32_t appID);  // "itms-apps://itunes.apple.com/WebObjects/…&id=<ID>"
};
