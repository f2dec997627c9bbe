// Opening addresses: only http and https reach the browser, as an argument vector for "xdg-open".
#include <gtest/gtest.h>

#include "platform/URLOpener.h"

TEST(URLOpener, OnlyWebAddressesReachTheSpawnerAsAnArgumentVector) {
    platform::RecordingSpawner spawner;
    platform::setURLOpenerBackend(platform::browserURLOpener(spawner.spawner()));
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.com/a?b=c&d=e", true},
        {"http://example.com/", true},
        {"HTTPS://Example.com/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"itms-apps://itunes.apple.com/app/id1", false},
        {"https://example.com/a b", false},       // a blank could split into a second argument elsewhere
        {"https://example.com/;rm -rf ~", false},
        {"https://", false},
        {"https:///path", false},
        {"", false},
        {"-x https://example.com/", false},       // never an option for xdg-open
        {std::string("https://a.com/\0x", 16), false},
    };
    for (const Case& c : cases) {
        spawner.calls.clear();
        EXPECT_EQ(platform::openURL(c.url), c.opened) << c.url;
        if (c.opened) {
            ASSERT_EQ(spawner.calls.size(), 1u) << c.url;
            EXPECT_EQ(spawner.calls[0], (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(spawner.calls.empty()) << c.url;
        }
    }
    // A spawner that cannot start the browser: not opened.
    spawner.result = false;
    EXPECT_FALSE(platform::openURL("https://example.com/"));
    platform::setURLOpenerBackend(nullptr);
}

TEST(URLOpener, TheDetachedSpawnerStartsAProgramWithoutAShell) {
    // "true" runs and ends; a shell would have taken the second word as a command.
    EXPECT_TRUE(platform::spawnDetached({"true", "; exit 1"}));
    EXPECT_FALSE(platform::spawnDetached({"obel-no-such-program-here"}));
    EXPECT_FALSE(platform::spawnDetached({}));
    EXPECT_FALSE(platform::spawnDetached({std::string("tr\0ue", 5)}));
}
