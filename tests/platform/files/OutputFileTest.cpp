// Outputs a user names (screenshots, logs, recorded scripts, tools' files, render-texture saves) go through
// one writer, platform::writeOutputFile. It never writes into, through or over anything that is not a
// regular file of its own, and a failed write leaves what was there as it was: tables of targets (a FIFO,
// a folder, links, a socket, a device when the test may make one) against every writer built on it, a
// full disk made with a file-size limit in a child, a missing folder, and the modes of what it writes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LimitedChild.h"
#include "TempAppHome.h"
#include "platform/AudioCodec.h"
#include "platform/ImageIO.h"
#include "platform/RasterImage.h"
#include "platform/SafeFile.h"
#include "support/NSData.h"
#include "support/NSObject.h"

namespace {
namespace fs = std::filesystem;

platform::Image outputPicture(int w, int h, uint8_t shade) {
    platform::Image img{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    // Noise-like pixels, so the PNG is about as large as the pixels (far beyond the size limits below).
    uint32_t x = 2463534242u + shade;
    for (uint8_t& b : img.rgba) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return img;
}

// One writer of a file a user names; answers whether it reported success.
struct OutputWriter {
    const char* name;
    std::function<bool(const std::string& path)> write;
};

const std::vector<OutputWriter>& outputWriters() {
    static const std::vector<OutputWriter> writers = {
        {"writeOutputFile", [](const std::string& p) { return platform::writeOutputFile(p, std::string(64 * 1024, 'n')); }},
        {"writePNG", [](const std::string& p) { return platform::writePNG(p, outputPicture(128, 128, 1)); }},
        {"RasterImage::writePNG",
         [](const std::string& p) {
             const platform::Image img = outputPicture(128, 128, 2);
             return platform::RasterImage::writePNG(p, 128, 128, img.rgba.data());
         }},
        {"NSData::writeToFile",
         [](const std::string& p) {
             AutoreleasePool pool;
             std::vector<uint8_t> bytes(64 * 1024, 'd');
             return NSData::dataWithVector(std::move(bytes))->writeToFile(p, false);
         }},
        {"writeWavFile",
         [](const std::string& p) {
             std::vector<int16_t> samples(32 * 1024, 1000);
             return platform::writeWavFile(p, 1, 22050, 16, samples.data(), samples.size() * 2);
         }},
    };
    return writers;
}

class OutputFiles : public ::testing::Test {
protected:
    TempAppHome home;
    std::string at(const std::string& name) const { return home.root() + "/" + name; }
    // Everything in the folder whose name starts with ".": no writer may leave a temporary file behind.
    std::vector<std::string> hiddenLeftovers() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(home.root()))
            if (e.path().filename().string()[0] == '.') found.push_back(e.path().filename().string());
        return found;
    }
};

// What the target was before the write, to be found unchanged after it.
struct OutputTarget {
    const char* kind;
    std::function<bool(const std::string& path, const std::string& victim)> make;  // false: cannot be made here
    std::function<bool(const std::string& path)> unchanged;
};

std::vector<OutputTarget> refusedTargets() {
    auto linkTo = [](const std::string& path, const std::string& to) {
        return ::symlink(to.c_str(), path.c_str()) == 0;
    };
    auto isLinkTo = [](const std::string& path, const std::string& to) {
        std::error_code ec;
        return fs::is_symlink(fs::symlink_status(path, ec)) && fs::read_symlink(path, ec).string() == to;
    };
    return {
        {"a FIFO", [](const std::string& p, const std::string&) { return ::mkfifo(p.c_str(), 0600) == 0; },
         [](const std::string& p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {"a folder", [](const std::string& p, const std::string&) { return fs::create_directory(p); },
         [](const std::string& p) { return fs::is_directory(fs::symlink_status(p)) && fs::is_empty(p); }},
        {"a link to a file that is not ours", [=](const std::string& p, const std::string& v) { return linkTo(p, v); },
         [=](const std::string& p) { return isLinkTo(p, fs::path(p).parent_path().string() + "/victim.bin"); }},
        {"a link to a folder", [=](const std::string& p, const std::string& v) { return linkTo(p, fs::path(v).parent_path().string()); },
         [=](const std::string& p) { return isLinkTo(p, fs::path(p).parent_path().string()); }},
        {"a dangling link", [=](const std::string& p, const std::string& v) { return linkTo(p, v + ".nowhere"); },
         [=](const std::string& p) {
             return isLinkTo(p, fs::path(p).parent_path().string() + "/victim.bin.nowhere") &&
                    !fs::exists(fs::path(p).parent_path() / "victim.bin.nowhere");
         }},
        {"a socket",
         [](const std::string& p, const std::string&) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             if (fd < 0 || p.size() >= sizeof addr.sun_path) return false;
             std::copy(p.begin(), p.end(), addr.sun_path);
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
             ::close(fd);
             return bound;
         },
         [](const std::string& p) { return fs::is_socket(fs::symlink_status(p)); }},
        // The null device's numbers, as a node of the test's own: only where the test may make devices.
        {"a device",
         [](const std::string& p, const std::string&) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
         [](const std::string& p) { return fs::is_character_file(fs::symlink_status(p)); }},
    };
}

TEST_F(OutputFiles, NothingButARegularFileIsWrittenIntoOrReplaced) {
    const std::string victim = at("victim.bin");
    for (const OutputWriter& w : outputWriters()) {
        for (const OutputTarget& t : refusedTargets()) {
            SCOPED_TRACE(std::string(w.name) + " onto " + t.kind);
            put(victim, "not ours");
            const std::string path = at("target");
            if (!t.make(path, victim)) {
                // Only a device node may be out of the test's reach (it needs the right to make one), and a
                // socket whose path is longer than a socket address holds.
                const bool mayFail = t.kind == std::string("a device") ||
                                     (t.kind == std::string("a socket") && path.size() >= sizeof(sockaddr_un::sun_path));
                EXPECT_TRUE(mayFail) << "cannot make the target";
                continue;
            }
            // In a child with a time limit: an old writer opening a FIFO would wait for a reader for ever.
            const int code = runLimited([&] { return w.write(path) ? 0 : 1; }, LimitedRun{.timeoutSeconds = 20});
            EXPECT_EQ(code, 1) << "the write must answer a failure (0: reported success, negative: killed)";
            EXPECT_TRUE(t.unchanged(path));
            EXPECT_EQ(slurp(victim), "not ours");
            EXPECT_TRUE(hiddenLeftovers().empty());
            std::error_code ec;
            fs::remove(path, ec);
        }
    }
}

TEST_F(OutputFiles, TheRefusalSaysWhatIsThere) {
    const std::string fifo = at("pipe.png"), folder = at("folder.png"), link = at("link.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    put(at("real.png"), "x");
    fs::create_symlink(at("real.png"), link);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {{fifo, "a FIFO"}, {folder, "a folder"}, {link, "a symbolic link"}, {"", "not a file name"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::outputTargetAllowed(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;  // the message names the path first
        error.clear();
        EXPECT_FALSE(platform::writeOutputFile(c.path, "x", &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    EXPECT_TRUE(platform::outputTargetAllowed(at("real.png")));
    EXPECT_TRUE(platform::outputTargetAllowed(at("new.png")));
}

TEST_F(OutputFiles, AFullDiskLeavesTheOlderFileOfThatNameAsItWas) {
    for (const OutputWriter& w : outputWriters()) {
        SCOPED_TRACE(w.name);
        const std::string path = at("older.out");
        ASSERT_TRUE(w.write(path));
        const std::string before = slurp(path);
        ASSERT_GT(before.size(), 8192u);
        put(path, before.substr(0, 4096));  // an older, smaller file of the same name
        // The new bytes do not fit: no file may grow past 8 KiB in the child.
        const int code = runLimited([&] { return w.write(path) ? 0 : 1; }, LimitedRun{.fileSizeBytes = 8192});
        EXPECT_EQ(code, 1);
        EXPECT_EQ(slurp(path), before.substr(0, 4096));
        EXPECT_TRUE(hiddenLeftovers().empty());
        // Room enough: the same writer replaces it.
        EXPECT_EQ(runLimited([&] { return w.write(path) ? 0 : 1; }, LimitedRun{.fileSizeBytes = 1 << 20}), 0);
        EXPECT_EQ(slurp(path), before);
        fs::remove(path);
    }
}

TEST_F(OutputFiles, AMissingFolderIsAFailureThatNamesThePath) {
    const std::string path = at("no/such/folder/shot.png");
    std::string error;
    EXPECT_FALSE(platform::writePNG(path, outputPicture(4, 4, 3), &error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(at("no")));
    for (const OutputWriter& w : outputWriters()) EXPECT_FALSE(w.write(path)) << w.name;
}

TEST_F(OutputFiles, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
    const std::string fresh = at("fresh.png"), kept = at("kept.png");
    put(kept, "old");
    ASSERT_EQ(::chmod(kept.c_str(), 0604), 0);
    const int code = runLimited([&] {
        ::umask(027);
        return platform::writePNG(fresh, outputPicture(4, 4, 4)) && platform::writePNG(kept, outputPicture(4, 4, 5)) ? 0 : 1;
    });
    ASSERT_EQ(code, 0);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    platform::Image back;
    ASSERT_TRUE(platform::readPNG(kept, back));
    EXPECT_EQ(back.rgba, outputPicture(4, 4, 5).rgba);
}

TEST_F(OutputFiles, EncodedSoundGoesThroughTheSameWriter) {
    if (!platform::hasAudioEncoder("aac")) GTEST_SKIP() << "no AAC encoder";
    const platform::PCM16 tone = platform::makeTone(440.0, 0.5, 22050, 1, 0.5);
    const std::string m4a = at("tone.m4a"), fifo = at("tone-fifo.m4a");
    ASSERT_TRUE(platform::encodeAudioFile(m4a, tone, 64000));
    platform::PCM16 back;
    std::string error;
    EXPECT_TRUE(platform::decodeAudioFile(m4a, back, &error)) << error;
    EXPECT_GT(back.frames(), 0u);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int code = runLimited([&] { return platform::encodeAudioFile(fifo, tone, 64000) ? 0 : 1; },
                                LimitedRun{.timeoutSeconds = 20});
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    const std::string before = slurp(m4a);
    EXPECT_EQ(runLimited([&] { return platform::encodeAudioFile(m4a, tone, 64000) ? 0 : 1; },
                         LimitedRun{.fileSizeBytes = 512}),
              1);
    EXPECT_EQ(slurp(m4a), before);
    EXPECT_TRUE(hiddenLeftovers().empty());
}

}  // namespace
