// Sprite throughput beside SDL's own 2D renderer, on one scene: a 640 × 960 frame of N moving 32-px alpha
// sprites cut from one texture, on Mesa's software rasteriser (llvmpipe).
//
//   bench_sprites                         # 1,000, 10,000 and 20,000 sprites, with and without a finish
//   bench_sprites --counts 10000 --modes flush --only ours --seconds 20   # one figure, e.g. under perf
//
// Ours: a CCSpriteBatchNode with every sprite, moved with setPosition each frame, visited and presented on the
// headless context. SDL: the same sprites through SDL_RenderCopyF on SDL_VIDEODRIVER=offscreen, with
// SDL_RENDER_DRIVER "opengles2" and "opengl" (batching switched on: choosing a driver by hint switches it off
// otherwise). Same texture, linear filtering, alpha blending, positions.
//
// "finish": every frame ends with glFinish, so the rasteriser never overlaps the next frame's work.
// "flush": frames end with the renderer's own present only; each timed run of frames ends with one glFinish,
// counted in its time. Figures are milliseconds a frame, the median of the timed runs; page faults a frame
// are minor faults of the process over the timed runs.
//
// Each measurement runs in a child process forked from a parent that never touches GL, so SDL's and our
// renderers do not share a GL context, threads or the allocator's settings.
#include <SDL2/SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchRun.h"
#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteBatchNode.h"
#include "support/ccGlobals.h"

namespace {

constexpr int kW = 640, kH = 960;
constexpr int kSpriteSize = 32;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// CPU time of every thread of the process (the rasteriser's threads included), in milliseconds.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// A soft-edged disc with a colour gradient: every sprite pixel blends.
std::vector<uint8_t> spritePixels() {
    std::vector<uint8_t> px(kSpriteSize * kSpriteSize * 4);
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - kSpriteSize / 2.f;
            const float dy = static_cast<float>(y) + 0.5f - kSpriteSize / 2.f;
            const float a = std::clamp(kSpriteSize / 2.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f) * 0.8f;
            uint8_t* p = &px[static_cast<size_t>(y * kSpriteSize + x) * 4];
            p[0] = static_cast<uint8_t>(255 - x * 6);
            p[1] = static_cast<uint8_t>(80 + y * 5);
            p[2] = 200;
            p[3] = static_cast<uint8_t>(a * 255.f);
        }
    return px;
}

// Sprite i's centre at a frame, in points from the bottom-left; both renderers use these.
struct Motion {
    std::vector<float> x0, y0, vx, vy;
    explicit Motion(int n) {
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < n; ++i) {
            x0.push_back(next() * kW);
            y0.push_back(next() * kH);
            vx.push_back((next() - 0.5f) * 8.f);
            vy.push_back((next() - 0.5f) * 8.f);
        }
    }
    static float wrap(float v, float size) {
        v = std::fmod(v, size);
        return v < 0 ? v + size : v;
    }
    float x(int i, int frame) const { return wrap(x0[i] + vx[i] * static_cast<float>(frame), kW); }
    float y(int i, int frame) const { return wrap(y0[i] + vy[i] * static_cast<float>(frame), kH); }
};

struct Options {
    std::vector<int> counts{1000, 10000, 20000};
    std::vector<bool> finishModes{true, false};  // true: a finish per frame
    std::string only;                            // "", "ours", "gles2", "gl"
    double seconds = 0;                          // > 0: one long run (for a profiler) instead of the table
    int framesPerRun = 30;
    int runs = 3;
    int repeats = 3;  // each row's renderers measured in turn this many times; the median is shown
    std::string shotDir;  // when set: each renderer's frame 7 is saved there as a PNG
};

struct Result {
    bool ok = false;
    double msPerFrame = 0;
    double faultsPerFrame = 0;
    double cpuMsPerFrame = 0;  // all threads
    // Main-thread time of the parts of a frame. Ours: moving the sprites, visiting the batch (quads, upload,
    // draw call), presenting. SDL: queueing the copies, -, presenting (which runs the queued GL work).
    double moveMs = 0, visitMs = 0, presentMs = 0;
    double meanLevel = -1;  // mean of the RGB bytes of frame 7 (when saved): the renderers draw the same scene
    char renderer[96] = {};
    char error[160] = {};
};

// A renderer under test: draws frame n, and waits for everything drawn so far.
struct Renderer {
    virtual ~Renderer() = default;
    virtual void frame(int n, Result& phases) = 0;
    virtual void finish() = 0;
    // The frame drawn last, top row first.
    virtual platform::Image shot() = 0;
};

void copyText(char* out, size_t size, const std::string& text) {
    std::snprintf(out, size, "%s", text.c_str());
}

Result measure(Renderer& r, const Options& o, bool finishEach) {
    Result res;
    int frame = 0;
    Result scratch;
    for (int i = 0; i < 20; ++i) r.frame(frame++, scratch);  // warm up: buffers grown, shaders compiled
    r.finish();

    Result phases;
    std::vector<double> perFrame;
    long faults = 0;
    double cpu = 0;
    int timedFrames = 0;
    const auto until = Clock::now() + std::chrono::duration<double>(o.seconds);
    for (int run = 0; o.seconds > 0 ? Clock::now() < until : run < o.runs; ++run) {
        const long f0 = minorFaults();
        const double c0 = cpuMs();
        const auto t0 = Clock::now();
        for (int i = 0; i < o.framesPerRun; ++i) {
            r.frame(frame++, phases);
            if (finishEach) r.finish();
        }
        r.finish();
        perFrame.push_back(msSince(t0) / o.framesPerRun);
        faults += minorFaults() - f0;
        cpu += cpuMs() - c0;
        timedFrames += o.framesPerRun;
    }
    std::sort(perFrame.begin(), perFrame.end());
    res.ok = true;
    res.msPerFrame = perFrame[perFrame.size() / 2];
    res.faultsPerFrame = static_cast<double>(faults) / timedFrames;
    res.cpuMsPerFrame = cpu / timedFrames;
    res.moveMs = phases.moveMs / timedFrames;
    res.visitMs = phases.visitMs / timedFrames;
    res.presentMs = phases.presentMs / timedFrames;
    return res;
}

// ---- Ours -------------------------------------------------------------------------------------------

class OurRenderer final : public Renderer {
public:
    bool init(int n, std::string* error) {
        platform::GLContextOptions o;
        o.width = kW;
        o.height = kH;
        o.headless = true;
        _gl = platform::GLContext::create(o, error);
        if (!_gl) return false;
        _gl->makeCurrent();
        _gl->bindDefaultFramebuffer();
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        kmMat4 ortho;
        mat4MakeOrthographic(&ortho, 0, kW, 0, kH, -1024, 1024);
        ccMatrixSelectMode(CC_GL_PROJECTION);
        ccMatrixLoadMatrix(&ortho);
        ccMatrixSelectMode(CC_GL_MODELVIEW);
        ccMatrixLoadIdentity();

        const std::vector<uint8_t> px = spritePixels();
        _texture = obelCreate<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, kSpriteSize, kSpriteSize,
                                   CGSizeMake(kSpriteSize, kSpriteSize));
        });
        _batch = CCSpriteBatchNode::batchNodeWithTexture(_texture.get(), static_cast<unsigned>(n));
        if (!_texture || !_batch) {
            *error = "no texture or batch node";
            return false;
        }
        _motion = std::make_unique<Motion>(n);
        for (int i = 0; i < n; ++i) {
            CCSprite* s = CCSprite::spriteWithTexture(_texture.get());
            _batch->addChild(s);
            _sprites.push_back(s);
        }
        _pool.drain();
        return static_cast<int>(_batch->descendants()->count()) == n;
    }

    void frame(int f, Result& phases) override {
        const auto t0 = Clock::now();
        for (size_t i = 0; i < _sprites.size(); ++i)
            _sprites[i]->setPosition(ccp(_motion->x(static_cast<int>(i), f), _motion->y(static_cast<int>(i), f)));
        const auto t1 = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        _batch->visit();
        const auto t2 = Clock::now();
        _gl->present();
        phases.moveMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        phases.visitMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        phases.presentMs += msSince(t2);
    }
    void finish() override { glFinish(); }
    platform::Image shot() override { return platform::Image{kW, kH, _gl->readPixels()}; }
    std::string rendererName() const { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

private:
    std::unique_ptr<platform::GLContext> _gl;
    AutoreleasePool _pool;
    Ref<CCTexture2D> _texture;
    Ref<CCSpriteBatchNode> _batch;
    std::vector<CCSprite*> _sprites;
    std::unique_ptr<Motion> _motion;
};

// ---- SDL's 2D renderer ------------------------------------------------------------------------------

class SDLRenderer final : public Renderer {
public:
    ~SDLRenderer() override {
        if (_texture) SDL_DestroyTexture(_texture);
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_window) SDL_DestroyWindow(_window);
        SDL_Quit();
    }

    bool init(const char* driver, int n, std::string* error) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(error, "SDL_Init");
        _window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!_window) return fail(error, "SDL_CreateWindow");
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
        if (!_renderer) return fail(error, "SDL_CreateRenderer");
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(_renderer, &info);
        if (std::strcmp(info.name, driver) != 0) {
            *error = std::string("asked for ") + driver + ", got " + info.name;
            return false;
        }
        const std::vector<uint8_t> px = spritePixels();
        _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSpriteSize,
                                     kSpriteSize);
        if (!_texture) return fail(error, "SDL_CreateTexture");
        SDL_UpdateTexture(_texture, nullptr, px.data(), kSpriteSize * 4);
        SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
        _glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        _glGetString = reinterpret_cast<const GLubyte* (*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
        if (!_glFinish || !_glGetString) return fail(error, "no GL entry points");
        _motion = std::make_unique<Motion>(n);
        _n = n;
        return true;
    }

    void frame(int f, Result& phases) override {
        const auto t0 = Clock::now();
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        constexpr float half = kSpriteSize / 2.f;
        for (int i = 0; i < _n; ++i) {
            // SDL's y grows downwards; the picture is the same as ours.
            const SDL_FRect dst{_motion->x(i, f) - half, kH - _motion->y(i, f) - half, kSpriteSize, kSpriteSize};
            SDL_RenderCopyF(_renderer, _texture, nullptr, &dst);
        }
        const auto t1 = Clock::now();
        SDL_RenderPresent(_renderer);
        phases.moveMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        phases.presentMs += msSince(t1);
    }
    void finish() override {
        SDL_RenderFlush(_renderer);
        _glFinish();
    }
    platform::Image shot() override {
        platform::Image img{kW, kH, std::vector<uint8_t>(static_cast<size_t>(kW) * kH * 4)};
        SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, img.rgba.data(), kW * 4);
        return img;
    }
    std::string rendererName() const { return reinterpret_cast<const char*>(_glGetString(GL_RENDERER)); }

private:
    static bool fail(std::string* error, const char* what) {
        *error = std::string(what) + ": " + SDL_GetError();
        return false;
    }
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    void (*_glFinish)() = nullptr;
    const GLubyte* (*_glGetString)(GLenum) = nullptr;
    std::unique_ptr<Motion> _motion;
    int _n = 0;
};

// ---- Driver -----------------------------------------------------------------------------------------

// Draws frame 7 again, saves it and answers the mean of its colour bytes.
double saveShot(Renderer& r, const std::string& dir, const std::string& name) {
    Result scratch;
    r.frame(7, scratch);
    r.finish();
    const platform::Image img = r.shot();
    double sum = 0;
    for (size_t i = 0; i < img.rgba.size(); ++i)
        if (i % 4 != 3) sum += img.rgba[i];
    platform::writePNG(dir + "/" + name + ".png", img);
    return img.rgba.empty() ? -1 : sum / (img.rgba.size() / 4 * 3);
}

Result runHere(const std::string& which, int n, bool finishEach, const Options& o) {
    Result res;
    std::string error;
    const std::string shotName = "sprites_" + which + "_" + std::to_string(n);
    if (which == "ours") {
        OurRenderer r;
        if (r.init(n, &error)) {
            res = measure(r, o, finishEach);
            copyText(res.renderer, sizeof res.renderer, r.rendererName());
            if (!o.shotDir.empty()) res.meanLevel = saveShot(r, o.shotDir, shotName);
        }
    } else {
        SDLRenderer r;
        if (r.init(which == "gles2" ? "opengles2" : "opengl", n, &error)) {
            res = measure(r, o, finishEach);
            copyText(res.renderer, sizeof res.renderer, r.rendererName());
            if (!o.shotDir.empty()) res.meanLevel = saveShot(r, o.shotDir, shotName);
        }
    }
    if (!res.ok) copyText(res.error, sizeof res.error, error.empty() ? "failed" : error);
    return res;
}

Result runInChild(const std::string& which, int n, bool finishEach, const Options& o) {
    Result res;
    int fds[2];
    if (pipe(fds) != 0) {
        copyText(res.error, sizeof res.error, "pipe failed");
        return res;
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Result r = runHere(which, n, finishEach, o);
        const ssize_t written = write(fds[1], &r, sizeof r);
        _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0 || read(fds[0], &res, sizeof res) != static_cast<ssize_t>(sizeof res)) {
        res = Result{};
        copyText(res.error, sizeof res.error, "the measuring process died");
    }
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return res;
}

std::vector<int> parseCounts(const char* text) {
    std::vector<int> out;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < 1 || v > 1000000) break;
        out.push_back(static_cast<int>(v));
        p = *end == ',' ? end + 1 : end;
    }
    return out;
}

void printCell(const Result& r, bool ran) {
    if (r.ok) std::printf(" %8.2f %8.1f %5.0f |", r.msPerFrame, r.cpuMsPerFrame, r.faultsPerFrame);
    else std::printf(" %23s |", ran ? "failed" : "-");
}

// The median of each figure over repeated measurements of one renderer (the first failure, if any).
Result medianOf(std::vector<Result> rs) {
    for (const Result& r : rs)
        if (!r.ok) return r;
    if (rs.empty()) return Result{};
    auto median = [&](double Result::*field) {
        std::vector<double> v;
        for (const Result& r : rs) v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    Result out = rs.front();
    for (double Result::*f : {&Result::msPerFrame, &Result::cpuMsPerFrame, &Result::faultsPerFrame, &Result::moveMs,
                              &Result::visitMs, &Result::presentMs})
        out.*f = median(f);
    return out;
}

std::vector<bool> parseModes(const std::string& text) {
    if (text == "finish") return {true};
    if (text == "flush") return {false};
    return {true, false};
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool smoke = obelbench::smoke();
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--counts") o.counts = parseCounts(v), ++i;
        else if (a == "--modes") o.finishModes = parseModes(v), ++i;
        else if (a == "--only") o.only = v, ++i;
        else if (a == "--seconds") o.seconds = std::atof(v), ++i;
        else if (a == "--runs") o.runs = std::max(1, std::atoi(v)), ++i;
        else if (a == "--frames") o.framesPerRun = std::max(1, std::atoi(v)), ++i;
        else if (a == "--repeats") o.repeats = std::max(1, std::atoi(v)), ++i;
        else if (a == "--screenshots") o.shotDir = v, ++i;
        else if (a == "--smoke") smoke = true;
        else {
            std::printf("usage: %s [--counts 1000,10000,20000] [--modes finish|flush|both] "
                        "[--only ours|gles2|gl] [--runs R] [--frames F] [--repeats K] [--seconds S] [--screenshots DIR] "
                        "[--smoke]\n", argv[0]);
            return a == "--help" ? 0 : 2;
        }
    }
    if (smoke) {
        // The short run of the tests: every renderer once on the smallest count, failing the program when one
        // fails. Its figures mean nothing.
        o.counts = {o.counts.front()};
        o.finishModes = {true};
        o.runs = 1;
        o.repeats = 1;
        o.framesPerRun = 8;  // frame 7 is the one whose colour is checked
    }
    if (o.counts.empty()) return 2;
    const std::vector<std::string> all{"ours", "gles2", "gl"};
    std::vector<std::string> which;
    for (const auto& w : all)
        if (o.only.empty() || o.only == w) which.push_back(w);

    if (o.seconds > 0) {  // one long run in this process, for a profiler
        for (int n : o.counts)
            for (bool fin : o.finishModes)
                for (const auto& w : which) {
                    const Result r = runHere(w, n, fin, o);
                    if (r.ok) std::printf("%s %d %s: %.2f ms/frame, %.0f faults/frame\n", w.c_str(), n,
                                          fin ? "finish" : "flush", r.msPerFrame, r.faultsPerFrame);
                    else std::printf("%s %d: %s\n", w.c_str(), n, r.error);
                }
        return 0;
    }

    std::printf("Sprites: %d x %d, %d-px alpha sprites of one texture. Each renderer: wall ms a frame, CPU ms a "
                "frame (all threads), minor page faults a frame; medians of %d turns of %d runs of %d frames.\n",
                kW, kH, kSpriteSize, o.repeats, o.runs, o.framesPerRun);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("%-6s %7s |%24s |%24s |%24s | %-11s | %-11s\n", "mode", "sprites", "ours: ms   cpu faults",
                "SDL gles2: ms   cpu flt", "SDL gl: ms   cpu flt", "ours/gles2", "ours/gl");
    std::printf("%-6s %7s |%24s |%24s |%24s | %-11s | %-11s\n", "", "", "", "", "", " ms   cpu", " ms   cpu");
    std::vector<std::string> notes;
    for (bool fin : o.finishModes)
        for (int n : o.counts) {
            std::vector<Result> turns[3];
            bool ran[3] = {false, false, false};
            for (int rep = 0; rep < o.repeats; ++rep)
                for (size_t k = 0; k < all.size(); ++k)
                    if (std::find(which.begin(), which.end(), all[k]) != which.end()) {
                        ran[k] = true;
                        turns[k].push_back(runInChild(all[k], n, fin, o));
                    }
            Result r[3];
            for (size_t k = 0; k < 3; ++k) {
                r[k] = medianOf(turns[k]);
                if (!ran[k]) continue;
                if (!r[k].ok) {
                    notes.push_back(all[k] + " at " + std::to_string(n) + ": " + r[k].error);
                    failed = true;
                }
                else if (std::strstr(r[k].renderer, "llvmpipe") == nullptr)
                    notes.push_back(all[k] + " renders on " + r[k].renderer);
            }
            std::printf("%-6s %7d |", fin ? "finish" : "flush", n);
            for (size_t k = 0; k < 3; ++k) printCell(r[k], ran[k]);
            const auto ratio = [](const Result& a, const Result& b, double Result::*f) {
                return a.ok && b.ok ? a.*f / b.*f : NAN;
            };
            for (size_t k = 1; k < 3; ++k)
                std::printf(" %4.2f  %4.2f |", ratio(r[0], r[k], &Result::msPerFrame),
                            ratio(r[0], r[k], &Result::cpuMsPerFrame));
            std::printf("\n");
            if (r[0].meanLevel >= 0 || r[1].meanLevel >= 0 || r[2].meanLevel >= 0)
                std::printf("               frame 7, mean colour level: ours %.2f, gles2 %.2f, gl %.2f\n",
                            r[0].meanLevel, r[1].meanLevel, r[2].meanLevel);
            for (size_t k = 0; k < 3; ++k)
                if (r[k].ok)
                    std::printf("               %-5s main thread a frame: %s %.2f ms, visit %.2f ms, present %.2f ms\n",
                                all[k].c_str(), k == 0 ? "move" : "copies", r[k].moveMs, r[k].visitMs,
                                r[k].presentMs);
        }
    if (getloadavg(load, 3) == 3) std::printf("load average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    for (const auto& n : notes) std::printf("note: %s\n", n.c_str());
    return smoke && failed ? 1 : 0;
}
