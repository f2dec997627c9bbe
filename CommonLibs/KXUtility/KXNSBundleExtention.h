// Look-ups in the application's information list: titles, the icon that suits the device, the bundle
// version and the store identifier. Each reads the main bundle afresh.
//
//   NSBundle_KXNSBundleExtention::iTunesSaleID();          // 0 when "KXAppStoreID" is missing
//   NSBundle_KXNSBundleExtention::version()->GnuVersion(); // from "CFBundleVersion"
//
// The localized list is "<lang>.lproj/InfoPlist.strings" (an XML or binary property list) in the bundle's
// resource folder, for the user's first preferred language, else the list's "CFBundleDevelopmentRegion"
// (else "en").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class KXVersion;

namespace NSBundle_KXNSBundleExtention {
// "CFBundleDisplayName" of the localized list when it has one, else of the information list.
std::optional<std::string> displayTitle();
// The same rule for "CFBundleName".
std::optional<std::string> bundleName();
// "Icon-72.png" on a tablet or "Icon.png" otherwise when "CFBundleIconFiles" lists it, else
// "CFBundleIconFile".
std::optional<std::string> adaptiveIconFilename();
// "CFBundleVersion" parsed as a version (0.0.0 when missing).
KXVersion* version();
// "KXAppStoreID" as a decimal number (a text of digits, or a non-negative integer); 0 when missing or
// anything else.
uint64_t iTunesSaleID();
}  // namespace NSBundle_KXNSBundleExtention
