// Network facts of the machine: reachability, the hardware address of the interface named "en0", the
// interfaces with an IPv4 address, and the phone's network services, access point names and proxies
// (read from a system property list that does not exist on Linux, so those three answer empty lists).
//
//   KXNetworkUtility::macAddress();     // "02:00:00:00:00:01", none without an "en0"
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/Value.h"

// "%02X:%02X:%02X:%02X:%02X:%02X" of the link-level address of the interface literally named "en0"; none
// when there is no such interface or its address is not six bytes.
std::optional<std::string> macAddressOfEn0();

class KXNetworkUtility {
public:
    // YES when an IPv4 default route exists on an interface that is up.
    static bool isNetworkReachable();
    static std::optional<std::string> macAddress() { return macAddressOfEn0(); }
    // The names of the interfaces carrying an IPv4 address, in the system's order (a name may repeat).
    static std::vector<std::string> activeInterfaceNames();
    // The service dictionaries of the current network set.
    static Value activeNetworkServices() { return activeNetworkServicesAtPath(kPreferencesPath); }
    // Access point names of the services on interfaces whose name begins with "ip".
    static Value activeAPNs() { return activeAPNsFor(activeInterfaceNames(), kPreferencesPath); }
    // "host:port" of the services with their HTTP proxy on.
    static std::vector<std::string> activeProxies() { return activeProxiesFor(activeInterfaceNames(), kPreferencesPath); }

    // The phone's network configuration file (its name misspelt as the system spells it).
    static constexpr const char* kPreferencesPath = "/var/preferences/SystemConfiguration/prefereneces.plist";
    // The same lookups over a given file and interface list (tests).
    static Value activeNetworkServicesAtPath(const std::string& path);
    static Value activeAPNsFor(const std::vector<std::string>& interfaceNames, const std::string& path);
    static std::vector<std::string> activeProxiesFor(const std::vector<std::string>& interfaceNames,
                                                     const std::string& path);
};
