// The user's locale, time zone and languages, read from the environment the way a Linux desktop sets
// them, and named the way the phone names them.
//
// Locale: LC_ALL, else LC_MESSAGES, else LANG ("C" when none): "zh_CN.UTF-8" has the language "zh" and
// the country "CN"; "C" and "POSIX" have the language "en" and no country.
// Time zone: TZ (":Asia/Shanghai" or a zoneinfo path), else the zone /etc/localtime links to, else the
// name in /etc/timezone, else "UTC".
// Preferred languages, as phone language tags: OBEL_LANGUAGE (a setting that overrides everything; a
// comma- or colon-separated list of tags such as "zh-Hans"), else each entry of LANGUAGE (colon-
// separated), else the locale; each POSIX name mapped by `phoneLanguageTag`. Never empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string posixLocale();
std::string localeLanguageCode();                 // "zh"
std::optional<std::string> localeCountryCode();   // "CN", none for "C"
std::string localTimeZoneName();                  // "Asia/Shanghai"
std::vector<std::string> preferredLanguages();    // {"zh-Hans", "en"}

// The phone's language tag for a POSIX locale name:
//   "zh_CN", "zh_SG", "zh" (any encoding or modifier) → "zh-Hans"; "zh_TW", "zh_HK", "zh_MO" → "zh-Hant";
//   "pt_PT" → "pt-PT"; "en_GB" → "en-GB"; "C", "POSIX" and "" → "en"; otherwise the language alone
//   ("en_US.UTF-8" → "en", "de_DE@euro" → "de"). A name already in tag form ("zh-Hans") is kept.
std::string phoneLanguageTag(std::string_view posixName);

}  // namespace platform
