// Kills across the money roads: a child process (this test program started again, running the disabled
// child test below) takes the roads of MoneyRoads.h one after another on a data folder of its own, telling
// the parent through a pipe the state before each step ("B"), every save write it makes with the state it
// writes ("W", paused a little before the file is renamed into place) and the state after the step ("A").
// The parent kills it with SIGKILL at a random moment, or just as a write is about to land, and then reads
// the save the kill left: it must be readable and hold the state before the step or the one its single
// write carried, never anything between; every finished step wrote at most once, and what it wrote is what
// the game held after it. A purchase's grant and its order's removal are one such step, so no order is
// both granted and pending.
//
// CI kills 10 times (4 in the sanitizer build, where each child starts slowly); the full run kills 100 times:
//   OBEL_MONEY_KILLS=100 build/tests/test_game_meta --gtest_filter='MoneyKills.*'
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "MoneyRoads.h"
#include "app/GameArchive.h"
#include "app/SaveFile.h"
#include "platform/AppFolders.h"
#include "platform/SafeFile.h"
#include "SanitizerBuild.h"

namespace {

namespace kfs = std::filesystem;

constexpr int kChildPipeFd = 100;
constexpr const char* kChildHomeVariable = "OBEL_MONEY_CHILD_HOME";
constexpr const char* kChildFirstRoadVariable = "OBEL_MONEY_CHILD_FIRST_ROAD";

void tellParent(char kind, const std::string& text) {
    const std::string line = std::string(1, kind) + " " + text + "\n";
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(kChildPipeFd, p, left);
        if (n <= 0) ::_exit(3);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

class MoneyKillChild : public moneyroads::MoneyFixture {};

// A folder for the children's data, on a memory file system when there is one (the kills test the atomic
// replacement, not the disk).
class MoneyKillFolder {
public:
    MoneyKillFolder() {
        std::string pattern = (kfs::is_directory("/dev/shm") ? std::string("/dev/shm") : kfs::temp_directory_path().string()) +
                              "/obel-money-kill-XXXXXX";
        if (::mkdtemp(pattern.data())) _dir = pattern;
    }
    ~MoneyKillFolder() {
        std::error_code ec;
        if (!_dir.empty()) kfs::remove_all(_dir, ec);
    }
    const std::string& dir() const { return _dir; }

private:
    std::string _dir;
};

struct KillLine {
    char kind;
    std::string text;
};

// A running child and its lines.
class KilledChild {
public:
    KilledChild(const std::string& home, int firstRoad, const std::string& log) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        _read = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], kChildPipeFd);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(kChildHomeVariable) + "=" + home);
        env.push_back(std::string(kChildFirstRoadVariable) + "=" + std::to_string(firstRoad));
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";  // this program, even if its file was replaced meanwhile
        std::string filter = "--gtest_filter=MoneyKillChild.DISABLED_TakesTheRoadsUntilKilled";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
        if (posix_spawn(&_pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }
    ~KilledChild() {
        kill();
        if (_read >= 0) ::close(_read);
    }
    bool started() const { return _pid > 0; }
    // Reads what has come within `ms` (−1: until the pipe closes); true while the pipe is open.
    bool read(int ms) {
        struct pollfd p = {_read, POLLIN, 0};
        const int ready = ::poll(&p, 1, ms);
        if (ready <= 0) return ready == 0;
        char buf[8192];
        const ssize_t n = ::read(_read, buf, sizeof buf);
        if (n <= 0) return false;
        _pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t cut; (cut = _pending.find('\n')) != std::string::npos;) {
            const std::string line = _pending.substr(0, cut);
            _pending.erase(0, cut + 1);
            if (line.size() >= 2) lines.push_back({line[0], line.substr(2)});
        }
        return true;
    }
    // Waits up to `seconds` for a line of the kind (from line `from` on); its index or −1.
    int waitFor(char kind, std::size_t from, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (std::size_t i = from; i < lines.size(); ++i)
                if (lines[i].kind == kind) return static_cast<int>(i);
            if (std::chrono::steady_clock::now() > end) return -1;
            if (!read(20)) return -1;
        }
    }
    void kill() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        while (read(0)) {
        }
    }

    std::vector<KillLine> lines;

private:
    pid_t _pid = -1;
    int _read = -1;
    std::string _pending;
};

std::string childLogTail(const std::string& path) {
    const std::string all = slurp(path);
    return all.size() > 3000 ? all.substr(all.size() - 3000) : all;
}

}  // namespace

// The child: never ends by itself (a failed road stops it with an "F" line).
TEST_F(MoneyKillChild, DISABLED_TakesTheRoadsUntilKilled) {
    const char* home = std::getenv(kChildHomeVariable);
    if (!home) GTEST_SKIP() << "only as the kill test's child";
    const char* first = std::getenv(kChildFirstRoadVariable);
    platform::ScopedApplicationHome scope(home, OBEL_CONTENT_BUNDLE_DIR);
    const std::string documents = platform::applicationDocumentsPath();
    const std::string prefix = platform::atomicWriteTemporaryPrefix(GameDataManager::kSaveFileName);
    // The temporaries earlier children left when killed go first: a save temporary standing in the folder
    // then always belongs to the write under way.
    std::error_code ignored;
    for (const auto& e : kfs::directory_iterator(documents, ignored))
        if (e.path().filename().string().rfind(prefix, 0) == 0) kfs::remove(e.path(), ignored);
    // Each save write tells the state it carries, then waits a little before the rename (where a kill
    // shows whether the file can be half of anything); the temporary's writing is slowed too.
    platform::testing::setAtomicWriteHook([&](const char* stage) {
        if (std::strcmp(stage, "temporary-half-written") == 0) {
            ::usleep(300);
            return;
        }
        if (std::strcmp(stage, "temporary-written") != 0) return;
        std::error_code ec;
        for (const auto& e : kfs::directory_iterator(documents, ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0) {
                tellParent('W', moneyroads::fingerprint(save()));
                ::usleep(1500);
                return;
            }
    });
    GameDataManager::end();
    GameDataManager::singleton()->loadAll();
    ASSERT_TRUE(loadClothesInfos());  // the catalogue lives on the manager
    const auto& all = moneyroads::roads();
    for (std::size_t n = first ? std::strtoul(first, nullptr, 10) : 0;; ++n) {
        const moneyroads::Road& road = all[n % all.size()];
        for (const moneyroads::Road::Step& step : road.steps) {
            tellParent('B', moneyroads::fingerprint(save()));
            step(*this);
            if (HasFatalFailure()) {
                tellParent('F', road.name);
                return;
            }
            tellParent('A', moneyroads::fingerprint(save()));
        }
    }
}

TEST(MoneyKills, KilledAtRandomMomentsTheSaveHoldsOnlyWholeStepsOfTheRoads) {
    const char* asked = std::getenv("OBEL_MONEY_KILLS");
#if defined(OBEL_ADDRESS_SANITIZER)
    constexpr int kDefaultKills = 4;
#else
    constexpr int kDefaultKills = 10;
#endif
    const int kills = asked ? std::max(1, std::atoi(asked)) : kDefaultKills;
    MoneyKillFolder folder;
    ASSERT_FALSE(folder.dir().empty());
    const std::string home = folder.dir() + "/home", log = folder.dir() + "/children.log";
    std::mt19937 rng(11);
    std::string lastOnDisk;  // the state the previous kill left
    int landedInWrites = 0, wholeSteps = 0;
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        KilledChild child(home, i, log);
        ASSERT_TRUE(child.started());
        // The first step begins once the child has started up; then a random moment, or the moment a write is
        // about to land.
        const int firstStep = child.waitFor('B', 0, 120);
        ASSERT_GE(firstStep, 0) << "the child never began a step:\n" << childLogTail(log);
        auto waitMs = [&](int ms) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < end && child.read(5)) {
            }
        };
        // The first child takes every road once before it is killed, so every step of every road is seen
        // whole; the others at a write about to land, at a random moment, or a while after a whole road.
        const int mode = i == 0 ? 3 : std::uniform_int_distribution<int>(0, 2)(rng);
        if (mode == 0) {
            const int write = child.waitFor('W', static_cast<std::size_t>(firstStep), 60);
            ASSERT_GE(write, 0) << "no write to land on:\n" << childLogTail(log);
            ::usleep(std::uniform_int_distribution<int>(0, 2500)(rng));
        } else if (mode == 1) {
            waitMs(std::uniform_int_distribution<int>(0, 900)(rng));
        } else {
            std::size_t steps = 1;
            if (mode == 3)
                for (const moneyroads::Road& r : moneyroads::roads()) steps += r.steps.size();
            int seen = -1;
            for (std::size_t n = 0; n < steps; ++n) {
                seen = child.waitFor('A', static_cast<std::size_t>(seen + 1), 120);
                ASSERT_GE(seen, 0) << "the child did not finish its roads:\n" << childLogTail(log);
            }
            waitMs(std::uniform_int_distribution<int>(0, mode == 3 ? 50 : 600)(rng));
        }
        child.kill();
        for (const KillLine& l : child.lines) ASSERT_NE(l.kind, 'F') << "a road failed in the child: " << l.text << "\n" << childLogTail(log);

        // The save the kill left.
        std::string disk;
        {
            AutoreleasePool pool;
            platform::ScopedApplicationHome scope(home, OBEL_CONTENT_BUNDLE_DIR);
            GameArchive::registerClasses();
            LifeInfo::DecodeAsStored asStored;
            SaveFile::Read r = SaveFile::readCurrent(platform::applicationDocumentsPath() + "/savezr.dat");
            ASSERT_EQ(r.status, SaveFile::Read::Status::Ok) << "the save is unreadable";
            disk = moneyroads::fingerprint(r.record);
        }
        // The steps the child finished: at most one write each, and that write is the state after it.
        std::vector<std::string> allowed;
        std::size_t at = 0;
        // Writes of the start-up, before the first step.
        std::vector<std::string> startup = {lastOnDisk};
        for (; at < child.lines.size() && child.lines[at].kind != 'B'; ++at)
            if (child.lines[at].kind == 'W') startup.push_back(child.lines[at].text);
        allowed = startup;
        while (at < child.lines.size()) {
            ASSERT_EQ(child.lines[at].kind, 'B');
            const std::string before = child.lines[at].text;
            std::vector<std::string> writes;
            std::size_t end = at + 1;
            for (; end < child.lines.size() && child.lines[end].kind == 'W'; ++end) writes.push_back(child.lines[end].text);
            ASSERT_LE(writes.size(), 1u) << "a step wrote more than once: a kill between its writes leaves half of it\nbefore "
                                         << before << "\nfirst write " << writes[0] << "\nsecond write " << writes[1];
            if (end < child.lines.size() && child.lines[end].kind == 'A') {
                const std::string after = child.lines[end].text;
                EXPECT_EQ(writes.empty() ? before : writes[0], after) << "a step changed the game without writing it";
                ++wholeSteps;
                allowed = {after};
                at = end + 1;
            } else {
                allowed = {before};
                if (!writes.empty()) {
                    allowed.push_back(writes[0]);
                    ++landedInWrites;
                }
                at = end;
            }
        }
        bool found = false;
        for (const std::string& a : allowed) found = found || a == disk;
        ASSERT_TRUE(found) << "the save holds a state between whole steps:\n" << disk;
        lastOnDisk = disk;
    }
    std::printf("money kills: %d kills, %d whole steps seen, %d kills inside a step that was writing\n", kills, wholeSteps,
                landedInWrites);
    EXPECT_GT(wholeSteps, kills / 2);
}
