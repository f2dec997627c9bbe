/*
 * Loads a property list from the bundle's resource folder into a dictionary held by each instance,
 * then answers keyed lookups from that copy, so a lookup never reads the list again.
 */
#include "KXUtility/KXApplicationInformation.h"

#include <vector>

#include "KXUtility/KXFileUtility.h"
#include "KXUtility/UIImage.h"
#include "platform/FileRead.h"
#include "support/NSNumber.h"
#include "support/PropertyList.h"

KXApplicationInformation* KXApplicationInformation::instance() { return obelCreate<KXApplicationInformation>(); }

bool KXApplicationInformation::init() {
    _dictionary = informationDictionary();
    return true;
}

Value KXApplicationInformation::readBundleDictionary(std::string_view relativePath) {
    std::vector<uint8_t> bytes;
    const std::string path = KXFileUtility::applicationResourcePath() + "/" + std::string(relativePath);
    if (platform::readFile(path, kMaxFileSize, bytes) != platform::FileRead::Ok) return Value();
    bool ok = false;
    Value v = PropertyList::read(bytes.data(), bytes.size(), &ok);
    return ok && v.isDictionary() ? v : Value();
}

NSObject* KXApplicationInformation::valueForItem(std::string_view key) const {
    const Value& v = _dictionary[key];
    // Both special keys are tested before the general conversion: an identifier stored as the text
    // "123" comes back as the number 123, and an icon entry that is not text gives nil.
    if (key == "CFBundleIconFile") return v.isString() ? UIImage::imageNamed(v.asString()) : nullptr;
    if (key == "KXAppStoreID") return NSNumber::numberWithInt(v.intValue());
    return v.toObject();
}
