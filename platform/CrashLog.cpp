#include "platform/CrashLog.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/mman.h>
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
// What the handler needs to run: its lines, the unwinder's state and the symbol lookups take a few KB.
constexpr std::size_t kAlternateStackSize = 64 * 1024;

struct sigaction g_previous[NSIG];  // what each fatal signal did before we took it over
bool g_installed[NSIG] = {};
// The local time's distance from UTC, read once at installation (localtime is not signal-safe).
long g_utcOffsetSeconds = 0;
// Set by fatalError: the stack is in the log already, the abort that follows only names itself.
volatile std::sig_atomic_t g_stackLogged = 0;
volatile std::sig_atomic_t g_inHandler = 0;
// Room for the handler when the crash is the installing thread (the main thread) running out of its stack.
alignas(16) char g_alternateStack[kAlternateStackSize];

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
    const CivilTime t = civilTime(static_cast<long long>(tv.tv_sec) + g_utcOffsetSeconds);
    line.number(static_cast<unsigned long long>(t.year), 4).text("-").number(t.month, 2).text("-").number(t.day, 2);
    line.text(" ").number(t.hour, 2).text(":").number(t.minute, 2).text(":").number(t.second, 2);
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

// The instruction the signal interrupted; false where this architecture's context is not read.
bool interruptedAt(const void* context, uintptr_t& at) {
    if (!context) return false;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    at = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    return true;
#elif defined(__aarch64__)
    at = static_cast<uintptr_t>(uc->uc_mcontext.pc);
    return true;
#else
    (void)uc;
    (void)at;
    return false;
#endif
}

bool insideALoadedObject(uintptr_t address) {
    Dl_info found {};
    return ::dladdr(reinterpret_cast<const void*>(address), &found) != 0;
}

// Makes the interrupted context read as if the call that jumped to a bad address had returned at once: the
// instruction pointer one byte into that call (in the caller), the stack pointer above the return address.
// The unwinder reads the context the signal frame holds, so the stack then starts in the caller. Answers the
// caller's address (0 when the return address cannot be taken: the word on top of the stack leads into no
// loaded object, or this architecture is not handled). `restore` puts the context back as it was.
struct SteppedBack {
    uintptr_t ip = 0;
    uintptr_t sp = 0;
};
uintptr_t stepBackToTheCaller(void* context, SteppedBack& restore) {
#if defined(__x86_64__)
    auto* uc = static_cast<ucontext_t*>(context);
    const uintptr_t sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    if (sp == 0 || sp % sizeof(uintptr_t) != 0) return 0;
    // Whatever jumped there (a call, a return, a jump through a table) left the stack pointer on the stack the
    // thread was just using, so this word can be read; were it not, the cause line is already in the log.
    const uintptr_t returnAddress = *reinterpret_cast<const uintptr_t*>(sp);
    if (returnAddress == 0 || !insideALoadedObject(returnAddress - 1)) return 0;
    restore.ip = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    restore.sp = sp;
    uc->uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(returnAddress - 1);
    uc->uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp + sizeof(uintptr_t));
    return returnAddress - 1;
#else
    (void)context;
    (void)restore;
    return 0;
#endif
}

void putBack(void* context, const SteppedBack& restore) {
#if defined(__x86_64__)
    auto* uc = static_cast<ucontext_t*>(context);
    uc->uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(restore.ip);
    uc->uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(restore.sp);
#else
    (void)context;
    (void)restore;
#endif
}

// Whether a fault an instruction raised tells its data address: a memory fault does, except a protection fault
// of the processor's own (SI_KERNEL), such as a jump to an address no pointer can hold.
bool knowsDataAddress(int sig, const siginfo_t* info) {
    return (sig == SIGSEGV || sig == SIGBUS) && info->si_code != SI_KERNEL;
}

extern "C" void onFatalSignal(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    if (!g_inHandler) {
        g_inHandler = 1;
        // Raised by an instruction of this process (the processor's fault), not sent by kill, raise or abort.
        const bool byInstruction = info && info->si_code > 0;
        uintptr_t ip = 0;
        const bool knowsInstruction = byInstruction && interruptedAt(context, ip);
        Line line;
        prefixed(line).text("Fatal ").text(signalName(sig));
        if (byInstruction && knowsDataAddress(sig, info))
            line.text(" at address ").hex(reinterpret_cast<uintptr_t>(info->si_addr));
        if (knowsInstruction) line.text(", instruction at ").hex(ip);
        if (info && info->si_code <= 0) line.text(", sent by process ").number(static_cast<unsigned long long>(info->si_pid));
        line.write();
        if (!(sig == SIGABRT && g_stackLogged)) {
            SteppedBack restore;
            const bool outsideEveryObject = knowsInstruction && !insideALoadedObject(ip);
            const uintptr_t caller = outsideEveryObject ? stepBackToTheCaller(context, restore) : 0;
            if (caller) {
                Line why;
                prefixed(why).text("The instruction lies outside every loaded object (a call through a bad pointer?): "
                                   "the stack starts at the return address on top of the stack");
                why.write();
                writeStack(1, reinterpret_cast<const void*>(caller));
                putBack(context, restore);  // the fault happens again on return, where it happened
            } else {
                writeStack(1, knowsInstruction ? reinterpret_cast<const void*>(ip) : nullptr);
            }
        }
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

bool alternateStackInPlace() {
    stack_t current {};
    return ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
}

}  // namespace

CivilTime civilTime(long long seconds) {
    long long days = seconds / 86400;
    long long secs = seconds % 86400;
    if (secs < 0) secs += 86400, --days;
    // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar), counted in eras of 400 years
    // that start on 1 March, so a leap day is the last day of its year: January and February belong to the
    // year after the one they start in.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    CivilTime t {};
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    return t;
}

ThreadSignalStack::ThreadSignalStack() {
    if (alternateStackInPlace()) return;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::size_t page = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
    const std::size_t size = page + kAlternateStackSize;
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;  // the thread runs without: an overflow on it is not logged
    // A handler that ran past the stack's end faults on this page instead of writing over what lies below.
    ::mprotect(memory, page, PROT_NONE);
    stack_t alternate {};
    alternate.ss_sp = static_cast<char*>(memory) + page;
    alternate.ss_size = kAlternateStackSize;
    if (::sigaltstack(&alternate, nullptr) != 0) {
        ::munmap(memory, size);
        return;
    }
    _memory = memory;
    _size = size;
}

ThreadSignalStack::~ThreadSignalStack() {
    if (!_memory) return;
    stack_t off {};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(_memory, _size);
}

void installCrashLog() {
    // backtrace() loads its unwinder on first use, which allocates: do that now, not in a handler.
    void* warm[2];
    ::backtrace(warm, 2);
    const time_t now = ::time(nullptr);
    struct tm local {};
    if (::localtime_r(&now, &local)) g_utcOffsetSeconds = local.tm_gmtoff;

    // An alternate stack already in place (a sanitizer's, which it unmaps itself when the thread ends) is
    // kept: replacing it would hand our static array to that unmapping.
    if (!alternateStackInPlace()) {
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
