// engine_demo: opens the window (or a headless context) for a device profile and draws frames.
// Headless runs use fixed 1/60 s steps and can save the last frame as a PNG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/DeviceProfile.h"
#include "platform/Environment.h"
#include "platform/FrameTimer.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"

namespace {
struct Options {
    bool headless = false;
    long frames = -1;  // window: until closed; headless: 60
    std::string screenshot;
    std::string profile;
};

void usage(FILE* f) {
    std::fprintf(f,
                 "usage: engine_demo [--headless] [--profile NAME] [--frames N] [--screenshot FILE]\n"
                 "  --headless         render offscreen even when a display exists\n"
                 "  --profile NAME     device profile:");
    for (const auto& n : platform::profileNames()) std::fprintf(f, " %s", n.c_str());
    std::fprintf(f,
                 "\n                     (default: $OBEL_DEVICE or %s)\n"
                 "  --frames N         stop after N frames (headless default 60)\n"
                 "  --screenshot FILE  write the last frame as a PNG\n"
                 "  --help             this text\n",
                 platform::kDefaultProfileName);
}

// Returns 0 to continue, or the exit code + 1.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "engine_demo: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 1;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--profile") {
            const char* v = value("--profile");
            if (!v) return 3;
            o.profile = v;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v) return 3;
            char* end = nullptr;
            o.frames = std::strtol(v, &end, 10);
            if (!end || *end || o.frames < 1) {
                std::fprintf(stderr, "engine_demo: --frames needs a positive number\n");
                return 3;
            }
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return 3;
            o.screenshot = v;
        } else {
            std::fprintf(stderr, "engine_demo: unknown option %s\n", a.c_str());
            usage(stderr);
            return 3;
        }
    }
    return 0;
}

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

struct TriangleScene {
    GLuint program = 0;
    bool init() {
        const char* vs =
            "attribute vec4 a_position; attribute vec4 a_color; uniform float u_angle; varying vec4 v_color;\n"
            "void main() { float c = cos(u_angle), s = sin(u_angle);\n"
            "  gl_Position = vec4(c * a_position.x - s * a_position.y, s * a_position.x + c * a_position.y, 0.0, 1.0);\n"
            "  v_color = a_color; }\n";
        const char* fs = "precision mediump float; varying vec4 v_color; void main() { gl_FragColor = v_color; }\n";
        program = glCreateProgram();
        GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
        glAttachShader(program, v);
        glAttachShader(program, f);
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_color");
        glLinkProgram(program);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        return ok != 0;
    }
    void draw(double t) {
        static const float pos[] = {0.0f, 0.6f, -0.52f, -0.3f, 0.52f, -0.3f};
        static const unsigned char col[] = {255, 80, 80, 255, 80, 255, 80, 255, 80, 80, 255, 255};
        glUseProgram(program);
        glUniform1f(glGetUniformLocation(program, "u_angle"), static_cast<float>(t * 0.5));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, pos);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, col);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    ~TriangleScene() {
        if (program) glDeleteProgram(program);
    }
};
}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (int r = parse(argc, argv, o)) return r - 1;
    const std::string profileName = o.profile.empty() ? platform::envOr("OBEL_DEVICE", platform::kDefaultProfileName) : o.profile;
    auto profile = platform::profileNamed(profileName);
    if (!profile) {
        std::fprintf(stderr, "engine_demo: unknown profile '%s'\n", profileName.c_str());
        usage(stderr);
        return 2;
    }
    platform::setCurrentProfile(*profile);

    platform::GLContextOptions go;
    go.width = profile->pixelWidth();
    go.height = profile->pixelHeight();
    go.headless = o.headless;
    go.title = "Obel engine demo (" + profile->name + ")";
    std::string error;
    auto gl = platform::GLContext::create(go, &error);
    if (!gl) {
        std::fprintf(stderr, "engine_demo: no GL ES 2.0 context: %s\n", error.c_str());
        return 1;
    }
    const bool headless = gl->isHeadless();
    if (headless && o.frames < 0) o.frames = 60;
    std::printf("engine_demo: %s, profile %s, %dx%d pixels, %s\n", headless ? "headless" : "window",
                profile->name.c_str(), gl->width(), gl->height(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    TriangleScene scene;
    if (!scene.init()) {
        std::fprintf(stderr, "engine_demo: the demo shader did not link\n");
        return 1;
    }
    platform::FrameTimer timer(headless ? platform::FrameTimer::Mode::FixedStep : platform::FrameTimer::Mode::RealTime);
    platform::Image last;
    bool quit = false;
    const long wanted = o.frames;
    long frame = 0;
    timer.run(
        [&](double t) {
            for (const auto& e : gl->pollEvents())
                if (e.type == platform::WindowEvent::Type::CloseRequested) quit = true;
            if (quit) return false;
            gl->bindDefaultFramebuffer();
            glViewport(0, 0, gl->width(), gl->height());
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            scene.draw(t);
            ++frame;
            if (!o.screenshot.empty() && frame == wanted) {
                last.width = gl->width();
                last.height = gl->height();
                last.rgba = gl->readPixels();
            }
            gl->present();
            return true;
        },
        wanted);

    if (!o.screenshot.empty()) {
        if (last.empty()) {  // closed before the last frame: take what is on screen now
            last.width = gl->width();
            last.height = gl->height();
            last.rgba = gl->readPixels();
        }
        if (!platform::writePNG(o.screenshot, last, &error)) {
            std::fprintf(stderr, "engine_demo: %s\n", error.c_str());
            return 1;
        }
        std::printf("engine_demo: screenshot of frame %ld written to %s\n", frame, o.screenshot.c_str());
    }
    return 0;
}
