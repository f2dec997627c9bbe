#include "platform/CrashLog.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <typeinfo>

#include "platform/SystemLog.h"

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 96;

struct sigaction g_previous[NSIG];  // what each fatal signal did before we took it over
bool g_installed[NSIG] = {};
// The local time's distance from UTC, read once at installation (localtime is not signal-safe).
long g_utcOffsetSeconds = 0;
// Set by fatalError: the stack is in the log already, the abort that follows only names itself.
volatile std::sig_atomic_t g_stackLogged = 0;
volatile std::sig_atomic_t g_inHandler = 0;
// Room for the handler when the crash is the main thread running out of its stack.
alignas(16) char g_alternateStack[64 * 1024];

// A line assembled without allocating: text, decimal and hexadecimal numbers.
class Line {
public:
    Line& text(const char* s) {
        while (s && *s && _n < sizeof _buf) _buf[_n++] = *s++;
        return *this;
    }
    Line& number(unsigned long long v, unsigned width = 0) {
        char digits[24];
        unsigned k = 0;
        do {
            digits[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v && k < sizeof digits);
        while (k < width && k < sizeof digits) digits[k++] = '0';
        while (k && _n < sizeof _buf) _buf[_n++] = digits[--k];
        return *this;
    }
    Line& hex(uintptr_t v) {
        text("0x");
        char digits[2 * sizeof v];
        unsigned k = 0;
        do {
            digits[k++] = "0123456789abcdef"[v & 0xF];
            v >>= 4;
        } while (v && k < sizeof digits);
        while (k && _n < sizeof _buf) _buf[_n++] = digits[--k];
        return *this;
    }
    void write() {
        if (_n == sizeof _buf) --_n;
        _buf[_n++] = '\n';
        const char* p = _buf;
        std::size_t left = _n;
        while (left > 0) {
            const ssize_t w = ::write(STDERR_FILENO, p, left);
            if (w < 0) {
                if (errno == EINTR) continue;
                return;
            }
            p += w;
            left -= static_cast<std::size_t>(w);
        }
    }

private:
    char _buf[512];
    std::size_t _n = 0;
};

// The log's own prefix ("2026-12-17 21:05:00.123 obel[4711:4712] "), by arithmetic alone.
Line& prefixed(Line& line) {
    struct timeval tv {};
    ::gettimeofday(&tv, nullptr);
    const long long local = static_cast<long long>(tv.tv_sec) + g_utcOffsetSeconds;
    long long days = local / 86400;
    long long secs = local % 86400;
    if (secs < 0) secs += 86400, --days;
    // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    line.number(static_cast<unsigned long long>(year), 4).text("-").number(month, 2).text("-").number(day, 2);
    line.text(" ").number(secs / 3600, 2).text(":").number(secs / 60 % 60, 2).text(":").number(secs % 60, 2);
    line.text(".").number(static_cast<unsigned long long>(tv.tv_usec / 1000), 3).text(" ");
    line.text(program_invocation_short_name).text("[").number(static_cast<unsigned long long>(::getpid()));
    line.text(":").number(static_cast<unsigned long long>(::syscall(SYS_gettid))).text("] ");
    return line;
}

// `exact`: the one address known not to be a return address (the instruction a fault stopped at).
__attribute__((noinline)) void writeStack(int skip, const void* exact = nullptr) {
    void* frames[kMaxFrames];
    const int n = ::backtrace(frames, kMaxFrames);
    Line header;
    prefixed(header).text("Stack (").number(static_cast<unsigned long long>(n > skip ? n - skip : 0)).text(" frames):");
    header.write();
    // Each frame but the innermost holds a return address: the instruction after the call. A call to a
    // function that does not return (abort, a fatal error) is often the last of its caller, so that address
    // already belongs to the next function; one byte back is inside the call, and names its caller.
    for (int i = 1; i < n; ++i)
        if (frames[i] != exact) frames[i] = static_cast<char*>(frames[i]) - 1;
    if (n > skip) ::backtrace_symbols_fd(frames + skip, n - skip, STDERR_FILENO);
}

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV (invalid memory access)";
        case SIGBUS: return "SIGBUS (bus error)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGFPE: return "SIGFPE (arithmetic fault)";
        case SIGABRT: return "SIGABRT (abort)";
        default: return "signal";
    }
}

// Gives the signal back to what handled it before (the default when that was "ignore": a fault returned
// from while ignored would repeat for ever).
void restorePrevious(int sig) {
    struct sigaction previous = g_previous[sig];
    if (!g_installed[sig] || (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)) {
        previous = {};
        previous.sa_handler = SIG_DFL;
        sigemptyset(&previous.sa_mask);
    }
    ::sigaction(sig, &previous, nullptr);
}

// The instruction the signal interrupted.
const void* interruptedAt(void* context) {
    if (!context) return nullptr;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return nullptr;
#endif
}

extern "C" void onFatalSignal(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    if (!g_inHandler) {
        g_inHandler = 1;
        Line line;
        prefixed(line).text("Fatal ").text(signalName(sig));
        if (info && info->si_code > 0 && (sig == SIGSEGV || sig == SIGBUS)) line.text(" at address ").hex(reinterpret_cast<uintptr_t>(info->si_addr));
        if (info && info->si_code <= 0) line.text(", sent by process ").number(static_cast<unsigned long long>(info->si_pid));
        line.write();
        if (!(sig == SIGABRT && g_stackLogged)) writeStack(1, interruptedAt(context));
    }
    restorePrevious(sig);
    // A fault raised by the instruction itself happens again on return, now under the earlier handler;
    // a signal sent (kill, raise, abort) is sent again, delivered once this handler returns.
    if (!info || info->si_code <= 0) ::raise(sig);
    errno = savedErrno;
}

std::string demangled(const char* mangled) {
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : mangled;
    std::free(name);
    return out;
}

void onTerminate() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) {
        systemLog("std::terminate called with no exception in flight");
    } else {
        std::string what = "(not a std::exception)";
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
        }
        systemLogf("Uncaught exception of type %s: %s", demangled(type->name()).c_str(), what.c_str());
    }
    std::abort();
}

}  // namespace

void installCrashLog() {
    // backtrace() loads its unwinder on first use, which allocates: do that now, not in a handler.
    void* warm[2];
    ::backtrace(warm, 2);
    const time_t now = ::time(nullptr);
    struct tm local {};
    if (::localtime_r(&now, &local)) g_utcOffsetSeconds = local.tm_gmtoff;

    // An alternate stack already in place (a sanitizer's, which it unmaps itself when the thread ends) is
    // kept: replacing it would hand our static array to that unmapping.
    stack_t current {};
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE)) {
        stack_t alternate {};
        alternate.ss_sp = g_alternateStack;
        alternate.ss_size = sizeof g_alternateStack;
        ::sigaltstack(&alternate, nullptr);
    }

    for (int sig : kFatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        struct sigaction current {};
        ::sigaction(sig, nullptr, &current);
        const bool ours = (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onFatalSignal;
        if (ours) continue;
        if (::sigaction(sig, &action, &g_previous[sig]) == 0) g_installed[sig] = true;
    }
    std::set_terminate(onTerminate);
}

void logStack(const char* message) {
    Line line;
    prefixed(line).text(message);
    line.write();
    writeStack(1);
}

void fatalError(const char* message) {
    logStack(message);
    g_stackLogged = 1;
    std::abort();
}

}  // namespace platform
