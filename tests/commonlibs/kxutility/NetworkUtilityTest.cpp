/*
 * Checks how network services, access point names and proxies are read out of a preferences
 * property list. The first two tests use the calls that take no file and so depend on the machine
 * they run on. The others go through a fixture: write() stores a made-up property list in a
 * temporary directory with a chosen CurrentSet, and the calls that take a path read it back. Those
 * calls follow CurrentSet to a set, take the service names listed there and look them up under
 * NetworkServices, so the two halves of the written dictionary have to agree.
 */
#include <gtest/gtest.h>
#include <net/if.h>

#include "KXUtility/KXNetworkUtility.h"
#include "TempAppHome.h"
#include "support/PropertyList.h"

namespace {
using std::string;

// Holds on a machine with no file at that path. The lookup must then still answer an array, of
// size 0, not a null value.
TEST(NetworkUtility, ThePhonesConfigurationFileDoesNotExistHere) {
    EXPECT_STREQ(KXNetworkUtility::kPreferencesPath, "/var/preferences/SystemConfiguration/prefereneces.plist");
    EXPECT_EQ(KXNetworkUtility::activeNetworkServices().size(), 0u);
    EXPECT_TRUE(KXNetworkUtility::activeNetworkServices().isArray());
    EXPECT_EQ(KXNetworkUtility::activeAPNs().size(), 0u);
    EXPECT_TRUE(KXNetworkUtility::activeProxies().empty());
}

TEST(NetworkUtility, InterfaceNamesAreRealInterfaces) {
    // if_nametoindex() answers 0 for a name the kernel does not know. An empty list of names
    // passes as well.
    for (const string& name : KXNetworkUtility::activeInterfaceNames()) EXPECT_NE(::if_nametoindex(name.c_str()), 0u) << name;
}

class NetworkPreferences : public ::testing::Test {
protected:
    TempAppHome dir;
    // Built from dir, so it has to stay declared after it: members are initialised in declaration
    // order.
    string path = dir.root() + "/prefs.plist";

    // A null commCenter leaves the key out of the service instead of storing a null under it.
    static Value service(const char* device, Value commCenter) {
        Value s = Value::dictionary({{"Interface", Value::dictionary({{"DeviceName", device}})}});
        if (!commCenter.isNull()) s.set("com.apple.CommCenter", commCenter);
        return s;
    }
    // The services differ on purpose. svc1 has an access point name and a proxy without a port;
    // svc2 spells its device in capitals and gives HTTPEnable as a boolean, not as 1; svc3 has a
    // string where a dictionary belongs, which the readers must get past.
    void write(const char* currentSet) {
        Value prefs = Value::dictionary(
            {{"CurrentSet", currentSet},
             {"Sets", Value::dictionary({{"S1", Value::dictionary({{"Network", Value::dictionary({{"Service",
                       Value::dictionary({{"svc1", Value::dictionary()}, {"svc2", Value::dictionary()},
                                          {"svc3", Value::dictionary()}, {"gone", Value::dictionary()}})}})}})}})},
             {"NetworkServices",
              Value::dictionary(
                  {{"svc1", service("ip1", Value::dictionary({{"Setup", Value::dictionary({{"apn", "cmnet"}})},
                                                              {"HTTPEnable", 1},
                                                              {"HTTPProxy", "10.0.0.172"}}))},
                   {"svc2", service("EN0", Value::dictionary({{"HTTPEnable", true}, {"HTTPProxy", "proxy"}, {"HTTPPort", 8080}}))},
                   {"svc3", Value::dictionary({{"Interface", "not a dictionary"}})}})}});
        ASSERT_TRUE(PropertyList::writeFile(prefs, path));
    }
};

TEST_F(NetworkPreferences, ServicesOfTheCurrentSet) {
    write("/Sets/S1");
    const Value services = KXNetworkUtility::activeNetworkServicesAtPath(path);
    EXPECT_EQ(services.size(), 3u);  // "gone" has no entry in NetworkServices
    EXPECT_EQ(services[0]["Interface"]["DeviceName"].asString(), "ip1");
}

TEST_F(NetworkPreferences, ASetNameEndingInASlashOrMissingGivesNothing) {
    // In turn: nothing after the last slash, no slash at all, and a well-formed path to a set that
    // is not in the file.
    for (const char* set : {"/Sets/S1/", "S1", "/Sets/S2"}) {
        write(set);
        EXPECT_EQ(KXNetworkUtility::activeNetworkServicesAtPath(path).size(), 0u) << set;
    }
    EXPECT_EQ(KXNetworkUtility::activeNetworkServicesAtPath(dir.root() + "/missing.plist").size(), 0u);
    // A file that exists but does not parse must answer like a missing one.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("garbage", f);
    std::fclose(f);
    EXPECT_EQ(KXNetworkUtility::activeNetworkServicesAtPath(path).size(), 0u);
}

TEST_F(NetworkPreferences, AccessPointNamesOfIpInterfaces) {
    write("/Sets/S1");
    const Value apns = KXNetworkUtility::activeAPNsFor({"ip1", "en0", "IP1"}, path);
    ASSERT_EQ(apns.size(), 2u);  // "ip1" and, case-insensitively, "IP1"; en0 is not an "ip" interface
    EXPECT_EQ(apns[0].asString(), "cmnet");
    EXPECT_EQ(KXNetworkUtility::activeAPNsFor({"en0"}, path).size(), 0u);
}

TEST_F(NetworkPreferences, ProxiesWithAMissingPortReadZero) {
    write("/Sets/S1");
    // The name "en0" finds the device "EN0", so case is ignored here too. A service without
    // HTTPPort is still listed, with port 0.
    EXPECT_EQ(KXNetworkUtility::activeProxiesFor({"ip1", "en0"}, path),
              (std::vector<string>{"10.0.0.172:0", "proxy:8080"}));
    EXPECT_TRUE(KXNetworkUtility::activeProxiesFor({"lo"}, path).empty());
}

}  // namespace
