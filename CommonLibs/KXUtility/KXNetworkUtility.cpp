/*
 * Gathers network facts from three sources: the system's interface list for names and the hardware
 * address, the kernel's routing table for reachability, and a preferences property list for APNs
 * and proxies. The APN and proxy look-ups take interface names, such as those from
 * activeInterfaceNames, and go through commCentersOn to activeNetworkServicesAtPath, which finds
 * the services of the current set. Nothing is cached, and a source that can't be read gives an
 * empty, false or nullopt answer.
 */
#include "KXUtility/KXNetworkUtility.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "KXUtility/KXFileUtility.h"
#include "KXUtility/NSDictionary+KXCategories.h"
#include "KXUtility/NSString+KXCategories.h"
#include "platform/FileRead.h"
#include "support/PropertyList.h"

namespace {
// 4 MiB, the limit handed to readFile for the preferences file.
constexpr std::size_t kMaxPreferencesSize = 4u << 20;
// 1 MiB; a longer table is judged by the rows read up to there.
constexpr std::size_t kMaxRouteTableSize = 1u << 20;

// Owns the getifaddrs list for one scope, so early returns free it too. After a failure the list
// is null and loops over it simply don't run. Names and addresses point into the list and must be
// copied to outlive it, and the struct itself must not be copied, as both copies would free the
// same list.
struct IfAddrs {
    ifaddrs* list = nullptr;
    IfAddrs() {
        if (::getifaddrs(&list) != 0) list = nullptr;
    }
    ~IfAddrs() {
        if (list) ::freeifaddrs(list);
    }
};

// Present and not the null object.
bool present(const Value& v) { return !v.isNull(); }

// The "com.apple.CommCenter" dictionaries of the services on the named interface (the file is read again
// for every interface, as the lookups always did).
std::vector<Value> commCentersOn(const std::string& interfaceName, const std::string& path) {
    std::vector<Value> centers;
    const Value services = KXNetworkUtility::activeNetworkServicesAtPath(path);
    for (const Value& s : services.asArray()) {
        // A service without a textual device name is skipped; the names are compared without
        // regard to case.
        const Value& iface = s["Interface"];
        if (!iface.isDictionary() || !iface["DeviceName"].isString() ||
            !NSString_KXAdditionalUtility::equalsByCaseInsensitive(iface["DeviceName"].asString(), interfaceName))
            continue;
        if (present(s["com.apple.CommCenter"])) centers.push_back(s["com.apple.CommCenter"]);
    }
    return centers;
}
}  // namespace

std::optional<std::string> macAddressOfEn0() {
    IfAddrs addrs;
    for (ifaddrs* a = addrs.list; a; a = a->ifa_next) {
        // An interface has one entry per address, and only the AF_PACKET one carries the hardware
        // address. ifa_addr can be null, so it is tested before its family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || !a->ifa_name || std::strcmp(a->ifa_name, "en0") != 0)
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        // Six bytes are needed for the format below; any other length ends the search without an
        // answer.
        if (ll->sll_halen != 6) return std::nullopt;
        const unsigned char* m = ll->sll_addr;
        char text[80];
        // Each byte gives two upper-case digits, so 0, 26, 43 starts the text as "00:1A:2B".
        std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
        return std::string(text);
    }
    return std::nullopt;
}

bool KXNetworkUtility::isNetworkReachable() {
    // The kernel's routing table: a /proc file reports a size of 0, so it is read in pieces up to a cap.
    std::FILE* f = std::fopen("/proc/net/route", "re");
    if (!f) return false;
    std::string text;
    char buf[4096];
    std::size_t n;
    while (text.size() < kMaxRouteTableSize && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    std::istringstream table(text);
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, mask;
        unsigned flags = 0, refcnt = 0, use = 0, metric = 0;
        // Flags are hexadecimal and the counters after them decimal. std::hex stays in force until
        // changed, hence the std::dec. Destination and mask are kept as text, and a row with too
        // few fields is skipped.
        if (!(fields >> iface >> destination >> gateway >> std::hex >> flags >> std::dec >> refcnt >> use >> metric >> mask))
            continue;
        const unsigned kRouteUp = 0x1;
        // Looks for a default route that is up: destination and mask all zeros and, for flags
        // 0003, 3 & 1 = 1. No packet is sent, so true means that a route exists, not that a host
        // answers.
        if (destination == "00000000" && mask == "00000000" && (flags & kRouteUp)) return true;
    }
    return false;
}

std::vector<std::string> KXNetworkUtility::activeInterfaceNames() {
    std::vector<std::string> names;
    IfAddrs addrs;
    // Counts IPv4 addresses only. An interface with two of them is listed twice, and the look-ups
    // by name would then repeat its entries.
    for (ifaddrs* a = addrs.list; a; a = a->ifa_next)
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && a->ifa_name) names.emplace_back(a->ifa_name);
    return names;
}

Value KXNetworkUtility::activeNetworkServicesAtPath(const std::string& path) {
    Value services = Value::array();
    if (!KXFileUtility::readable(path)) return services;
    std::vector<uint8_t> bytes;
    if (platform::readFile(path, kMaxPreferencesSize, bytes) != platform::FileRead::Ok) return services;
    bool ok = false;
    const Value prefs = PropertyList::read(bytes.data(), bytes.size(), &ok);
    if (!ok || !prefs.isDictionary()) return services;
    const Value& currentSet = prefs["CurrentSet"];
    if (!currentSet.isString()) return services;
    const std::string& setPath = currentSet.asString();
    // The set identifier follows the last "/" (byte positions: the text before it may hold any characters).
    const std::size_t slash = setPath.rfind('/');
    // For "/Sets/AB" the last slash is at 5 and the identifier is "AB"; a text with no slash, or
    // ending in one, names no set.
    if (slash == std::string::npos || slash + 1 >= setPath.size()) return services;
    const std::string setID = setPath.substr(slash + 1);
    const Value& service = prefs["Sets"][setID]["Network"]["Service"];
    const Value& networkServices = prefs["NetworkServices"];
    if (!present(service) || !present(networkServices)) return services;
    // Only the keys of the set's services matter here: the settings themselves are under the same
    // key in "NetworkServices", and a key without an entry there is passed over.
    for (const auto& entry : service.asDictionary()) {
        const Value& s = networkServices[entry.first];
        if (present(s)) services.append(s);
    }
    return services;
}

Value KXNetworkUtility::activeAPNsFor(const std::vector<std::string>& interfaceNames, const std::string& path) {
    Value apns = Value::array();
    for (const std::string& name : interfaceNames) {
        // Other names are dropped before the preferences are read for them; activeProxiesFor has
        // no such filter.
        if (!NSString_KXAdditionalUtility::startWith(name, "ip", false)) continue;
        for (const Value& center : commCentersOn(name, path)) {
            const Value& setup = center["Setup"];
            // Added whatever its type, so users of the array must check that an element is a
            // string.
            if (present(setup) && present(setup["apn"])) apns.append(setup["apn"]);
        }
    }
    return apns;
}

std::vector<std::string> KXNetworkUtility::activeProxiesFor(const std::vector<std::string>& interfaceNames,
                                                            const std::string& path) {
    std::vector<std::string> proxies;
    for (const std::string& name : interfaceNames) {
        for (const Value& center : commCentersOn(name, path)) {
            // A proxy counts only when it is switched on and its host is a text.
            if (!NSDictionary_ExtentionReading::boolForKey(center, "HTTPEnable")) continue;
            const Value& host = center["HTTPProxy"];
            if (!host.isString()) continue;
            char port[16];
            // Host "proxy" with port 8080 gives "proxy:8080". The colon, at most 11 characters for
            // an int and the NUL make 13, within the 16 bytes.
            std::snprintf(port, sizeof port, ":%d", NSDictionary_ExtentionReading::integerForKey(center, "HTTPPort"));
            proxies.push_back(host.asString() + port);
        }
    }
    return proxies;
}
