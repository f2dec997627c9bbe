// Shared libraries opened at their first use: the first name that opens is kept, a library none of whose
// names opens stays refused with the loader's reason, and a table of functions is filled whole or not at all.
// zlib stands in for the libraries the program opens late: every program of ours links it already, so
// opening it again finds the very functions the program calls.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/LateLibrary.h"

namespace {

constexpr const char* kAbsent = "libobel-no-such-library.so.0";

TEST(LateLibrary, ANameThatOpensIsKeptAndItsSymbolsAreTheProgramsOwn) {
    platform::LateLibrary lib({kAbsent, "libz.so.1"});
    std::string error = "untouched";
    ASSERT_TRUE(lib.open(&error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(lib.symbol("zlibVersion"), reinterpret_cast<void*>(&zlibVersion));
    EXPECT_EQ(lib.symbol("obel_no_such_function"), nullptr);
    EXPECT_TRUE(lib.open());
}

TEST(LateLibrary, ALibraryNoNameOpensStaysRefusedWithTheReason) {
    platform::LateLibrary lib({kAbsent});
    std::string first, second;
    EXPECT_FALSE(lib.open(&first));
    EXPECT_NE(first.find(kAbsent), std::string::npos) << first;
    // Asked again, the same answer, without a second try.
    EXPECT_FALSE(lib.open(&second));
    EXPECT_EQ(second, first);
    EXPECT_EQ(lib.symbol("zlibVersion"), nullptr);
    EXPECT_EQ(lib.names(), kAbsent);
}

TEST(LateLibrary, ThreadsOpeningAtOnceAllSeeOneOutcome) {
    platform::LateLibrary lib({"libz.so.1"});
    std::vector<std::thread> threads;
    std::vector<int> opened(8, 0);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { opened[i] = lib.open() && lib.symbol("zlibVersion"); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(opened, std::vector<int>(8, 1));
}

struct Table {
    void* version = nullptr;
    void* crc = nullptr;
};

TEST(LateLibrary, EveryFunctionOfATableIsFilledFromTheLibrariesInOrder) {
    platform::LateLibrary zlib({"libz.so.1"});
    Table t;
    std::string error;
    ASSERT_TRUE(platform::resolveLateFunctions({&zlib}, {{"zlibVersion", &t.version}, {"crc32", &t.crc}}, &error))
        << error;
    EXPECT_EQ(t.version, reinterpret_cast<void*>(&zlibVersion));
    EXPECT_EQ(t.crc, reinterpret_cast<void*>(&crc32));
}

TEST(LateLibrary, AMissingFunctionOrLibraryLeavesTheWholeTableEmpty) {
    platform::LateLibrary absent({kAbsent}), zlib({"libz.so.1"});
    Table t{reinterpret_cast<void*>(1), reinterpret_cast<void*>(1)};
    std::string error;
    // The first function resolves, the second does not: neither slot keeps a pointer.
    EXPECT_FALSE(platform::resolveLateFunctions({&zlib}, {{"zlibVersion", &t.version}, {"obel_missing", &t.crc}},
                                                &error));
    EXPECT_EQ(t.version, nullptr);
    EXPECT_EQ(t.crc, nullptr);
    EXPECT_NE(error.find("obel_missing"), std::string::npos) << error;

    // A library that does not open refuses the table even when another holds every function.
    t = Table{reinterpret_cast<void*>(1), reinterpret_cast<void*>(1)};
    error.clear();
    EXPECT_FALSE(platform::resolveLateFunctions({&zlib, &absent}, {{"zlibVersion", &t.version}}, &error));
    EXPECT_EQ(t.version, nullptr);
    EXPECT_NE(error.find(kAbsent), std::string::npos) << error;
}

}  // namespace
