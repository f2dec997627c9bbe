// The scripted-touch reader on arbitrary text, as a file and as a string: it answers a script or a line
// numbered error, and what it keeps is in range and in frame order; its text, key and alert lines write
// back to lines that read as the same events.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "director/CCTouchInput.h"
#include "director/UITouch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CCTouchScript script;
    std::string error;
    if (script.parse(text, &error)) {
        long last = -1;
        for (const CCTouchScript::Event& e : script.events()) {
            if (e.frame < last || e.frame < 0) std::abort();
            if (!std::isfinite(e.x) || !std::isfinite(e.y)) std::abort();
            if (e.pointerId < 0 || e.pointerId > CCTouchScript::kMaxPointerId) std::abort();
            if (e.alertButton > CCTouchScript::kMaxAlertButton || e.text.size() > CCTouchScript::kMaxTextBytes) std::abort();
            if (!e.isAlert() && e.type == platform::WindowEvent::Type::KeyDown &&
                e.key == platform::WindowEvent::Key::None)
                std::abort();
            // A keyboard or alert line written back reads as the same event (frame numbers, unlike times
            // in seconds, stop at 10^7).
            if ((e.isAlert() || e.isKeyboard()) && e.frame <= 10000000) {
                CCTouchScript again;
                if (!again.parse(std::to_string(e.frame) + " " + e.scriptText(), nullptr) || again.events().size() != 1)
                    std::abort();
                const CCTouchScript::Event& a = again.events()[0];
                if (a.type != e.type || a.text != e.text || a.key != e.key || a.alertButton != e.alertButton ||
                    a.frame != e.frame)
                    std::abort();
            }
            last = e.frame;
        }
        CCTouchInput input(nullptr);  // no view: every event is dropped, the playing itself is checked
        script.playUntil(script.lastFrame(), input);
        if (!script.finished()) std::abort();
    } else if (error.rfind("line ", 0) != 0 || !script.events().empty()) {
        std::abort();
    }
    // The same bytes as a file.
    const int fd = memfd_create("fuzz_touch", 0);
    if (fd < 0) return 0;
    for (size_t off = 0; off < size;) {
        const ssize_t w = write(fd, data + off, size - off);
        if (w <= 0) break;
        off += static_cast<size_t>(w);
    }
    CCTouchScript fromFile;
    std::string fileError;
    const bool ok = fromFile.loadFile("/proc/self/fd/" + std::to_string(fd), &fileError);
    close(fd);
    if (ok != error.empty() || (!ok && fileError != error)) std::abort();
    return 0;
}
