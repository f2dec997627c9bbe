// The application's information list ("Info.plist" in the bundle's resource folder, XML or binary), read
// afresh for every instance.
//
//   KXApplicationInformation* info = KXApplicationInformation::instance();
//   info->dictionary()["CFBundleVersion"].asString();        // "1.0.3"
//   NSObject* id = info->valueForItem("KXAppStoreID");        // an NSNumber, 0 when missing
//
// A missing, oversized (over 1 MiB), non-regular or malformed file, or one whose root is not a
// dictionary, reads as no list: every value is then missing.
#pragma once

#include <string_view>

#include "support/NSObject.h"
#include "support/Value.h"

class KXApplicationInformation : public NSObject {
public:
    static KXApplicationInformation* instance();
    bool init() override;

    // The whole list (a null Value when there is none).
    const Value& dictionary() const { return _dictionary; }
    // The stored value as an autoreleased object (NSString, NSNumber, NSArray, NSDictionary, NSData,
    // NSDate), nil when missing; except "CFBundleIconFile", which answers the picture of that name
    // (a UIImage, nil when none decodes), and "KXAppStoreID", which answers an NSNumber holding the
    // stored text's or number's integer value (0 when missing).
    NSObject* valueForItem(std::string_view key) const;

    // Reads a property list of the bundle's resource folder that must hold a dictionary, with the limits
    // above: "Info.plist", or a localized "<lang>.lproj/InfoPlist.strings".
    static Value readBundleDictionary(std::string_view relativePath);
    static Value informationDictionary() { return readBundleDictionary("Info.plist"); }

    static constexpr std::size_t kMaxFileSize = 1u << 20;

private:
    Value _dictionary;
};
