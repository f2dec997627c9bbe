#include "app/DataValues.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>

#include "support/Value.h"

bool readRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<uint64_t>(st.st_size) <= maxBytes;
    if (ok) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < out.size()) {
            ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;  // a short file is a failed read, not a shorter answer
            else done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

float definitionFloat(const Value& v) {
    const double d = v.doubleValue();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return 0.0f;
    return static_cast<float>(d);
}
