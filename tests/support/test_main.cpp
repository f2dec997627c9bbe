// Test entry point: every test runs inside its own autorelease pool, and the shared instances
// (director, caches, sound engine…) are torn down after each test so tests do not see each other.
//
// Every test process also gets a temporary folder of its own (made with mkdtemp under the system's, removed
// at exit): TMPDIR, TEST_TMPDIR (::testing::TempDir()), XDG_RUNTIME_DIR and the XDG data and configuration
// folders point into it, so files a test names by a fixed name in "the temporary folder" never meet those
// of another test process or of another checkout's tests running on the same machine, and a test that
// forgets to set an application home writes there, never into the user's own data.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

// The process's temporary folder; removed at exit by the process that made it (a forked child that
// exits normally must not take it away from its parent).
class ProcessTempFolder {
public:
    bool make() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::string pattern = (ec ? std::filesystem::path("/tmp") : base).string() + "/obel-test-XXXXXX";
        if (!::mkdtemp(pattern.data())) return false;
        _path = pattern;
        _owner = ::getpid();
        for (const char* sub : {"/data", "/config"}) std::filesystem::create_directories(_path + sub, ec);
        ::setenv("TMPDIR", _path.c_str(), 1);
        ::setenv("TEST_TMPDIR", _path.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", _path.c_str(), 1);  // mkdtemp made it 0700, as that folder must be
        ::setenv("XDG_DATA_HOME", (_path + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (_path + "/config").c_str(), 1);
        return true;
    }
    ~ProcessTempFolder() {
        if (_path.empty() || ::getpid() != _owner) return;
        std::error_code ec;
        // A test may leave a folder it made read-only; the walk opens them again so all can go.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 _path, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
        std::filesystem::remove_all(_path, ec);
    }

private:
    std::string _path;
    pid_t _owner = -1;
};
}  // namespace

int main(int argc, char** argv) {
    static ProcessTempFolder temp;
    if (!temp.make()) {
        std::perror("cannot make the test process's temporary folder");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PoolPerTest);
    return RUN_ALL_TESTS();
}
