// Shared helpers of the particle tests: a headless GL context with the director's scheduler, definition
// files written in a temporary bundle folder, images made in code (PNG, gzip/zlib, base64), and a
// system that records what its per-particle hook is handed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "director/CCDirector.h"
#include "particles/CCParticleSystem.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "render/CCTextureCache.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"
#include "support/ccRandom.h"

namespace particletest {

using Bytes = std::vector<uint8_t>;

// A random source answering one value: 2^30 makes every variance factor exactly 0, 0 makes it −1 and
// 2^31 − 1 makes it +1.
inline void fixRandom(long value) {
    ccSetRandomSource([value] { return value; });
}
constexpr long kRandomMid = 1L << 30;
constexpr long kRandomLow = 0;
constexpr long kRandomHigh = 0x7FFFFFFFL;

// One frame of the director's scheduler.
inline void tick(float dt) { CCDirector::sharedDirector()->scheduler()->update(dt); }

// A gravity system of `n` slots whose variances are all zero, ready to emit at `rate` per second.
template <class T = CCParticleSystem>
T* plainSystem(unsigned int n, float rate, float life) {
    T* s = CCParticleSystem::particleWithTotalParticles<T>(n);
    s->setEmissionRate(rate);
    s->setLife(life);
    s->setDuration(kCCParticleDurationInfinity);
    s->setStartColor(ccc4f(1, 1, 1, 1));
    s->setEndColor(ccc4f(1, 1, 1, 1));
    s->setStartSize(4);
    s->setEndSize(kCCParticleStartSizeEqualToEndSize);
    return s;
}

// Records every call of the per-particle hook and of postStep.
class RecordingSystem : public CCParticleSystem {
public:
    void updateQuadWithParticle(sCCParticle* p, const CGPoint& newPosition) override {
        positions.push_back(newPosition);
        sizes.push_back(p->size);
    }
    void postStep() override { ++postSteps; }
    std::vector<CGPoint> positions;
    std::vector<float> sizes;
    int postSteps = 0;
};

inline Bytes deflateWith(const Bytes& in, int windowBits) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}
inline Bytes gzipOf(const Bytes& in) { return deflateWith(in, 15 + 16); }
inline Bytes zlibOf(const Bytes& in) { return deflateWith(in, 15); }

inline std::string base64Of(const Bytes& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const uint32_t b = (uint32_t(in[i]) << 16) | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                           (i + 2 < in.size() ? uint32_t(in[i + 2]) : 0);
        out += table[(b >> 18) & 63];
        out += table[(b >> 12) & 63];
        out += i + 1 < in.size() ? table[(b >> 6) & 63] : '=';
        out += i + 2 < in.size() ? table[b & 63] : '=';
        if ((i / 3) % 19 == 18) out += '\n';  // line breaks, as editors write them
    }
    return out;
}

// A w × h PNG: a white disc fading to transparent at its edge.
inline Bytes discPNG(int w, int h) {
    platform::Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const auto a = static_cast<uint8_t>(d >= 1 ? 0 : 255 * (1 - d * d));
            uint8_t* p = img.rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = a;
        }
    const std::string path = ::testing::TempDir() + "/particle_disc.png";
    platform::writePNG(path, img);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Bytes bytes;
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline NSString* str(const std::string& s) { return NSString::stringWithUTF8String(std::string_view(s)); }
inline NSNumber* num(double v) { return NSNumber::numberWithDouble(v); }

// The keys of a small gravity effect; tests change what they need.
inline NSMutableDictionary* effectDictionary() {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    const std::pair<const char*, double> values[] = {
        {"maxParticles", 50},      {"angle", 90},          {"angleVariance", 10},
        {"duration", -1},          {"blendFuncSource", 1}, {"blendFuncDestination", 771},
        {"startColorRed", 1},      {"startColorGreen", 0.5}, {"startColorBlue", 0.2},
        {"startColorAlpha", 1},    {"finishColorRed", 1},  {"finishColorGreen", 0},
        {"finishColorBlue", 0},    {"finishColorAlpha", 0}, {"startParticleSize", 12},
        {"finishParticleSize", 4}, {"sourcePositionx", 40}, {"sourcePositiony", 20},
        {"sourcePositionVariancex", 5}, {"emitterType", 0}, {"gravityx", 0},
        {"gravityy", -30},         {"speed", 60},          {"speedVariance", 10},
        {"particleLifespan", 2},   {"particleLifespanVariance", 0.5},
    };
    for (const auto& [key, value] : values) d->setObject(num(value), key);
    return d;
}

// A bundle folder of its own for one test, made the file lookup's and emptied first.
inline std::string freshBundle(const std::string& name) {
    // Per process: the cases may run in parallel processes.
    const std::string dir = ::testing::TempDir() + "/particles_" + name + "_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    CCFileUtils::sharedFileUtils()->setBundlePath(dir);
    return dir;
}

// A headless GL context, current for the test, and the director's scheduler.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl = obeltest::headlessGL(64, 64);
        ASSERT_TRUE(gl);
        CCDirector::sharedDirector();
    }
    // Everything made by the test goes while the context still exists. Systems that never ran are still
    // scheduled (a node and its scheduler hold each other until cleanup): their schedules go first.
    void TearDown() override {
        CCDirector::sharedDirector()->scheduler()->unscheduleAll();
        pool.drain();
        SharedInstances::resetAll();
        pool.drain();
    }
    std::unique_ptr<platform::GLContext> gl;
    AutoreleasePool pool;
};

}  // namespace particletest
