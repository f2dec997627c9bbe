// Test entry point: every test runs inside its own autorelease pool, and the shared instances
// (director, caches, sound engine…) are torn down after each test so tests do not see each other.
#include <gtest/gtest.h>

#include "support/NSObject.h"
#include "support/SharedInstances.h"

namespace {
class PoolPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { _pool = new AutoreleasePool(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        delete _pool;
        _pool = nullptr;
        AutoreleasePool cleanup;  // teardowns may autorelease
        SharedInstances::resetAll();
    }

private:
    AutoreleasePool* _pool = nullptr;
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PoolPerTest);
    return RUN_ALL_TESTS();
}
