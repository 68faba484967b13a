#include "CThread_offline.h"

#include <csignal>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "AssertException.h"
#include "Log.h"

namespace vrx::offline {

namespace {

// The name of the CThread running on this thread, for the fatal-signal report.
thread_local const char* t_thread_name __attribute__((tls_model("initial-exec"))) = nullptr;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kFatalSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
struct sigaction g_previous_actions[kFatalSignalCount];

constexpr std::size_t kAltStackSize = 64 * 1024;

// Appends text to buf without going past its end (async-signal-safe).
std::size_t AppendText(char* buf, std::size_t used, std::size_t size, const char* text)
{
    for (; text != nullptr && *text != '\0' && used + 1 < size; ++text) {
        buf[used++] = *text;
    }
    return used;
}

void OnFatalSignal(int signal_number, siginfo_t* /*info*/, void* /*context*/)
{
    // Only async-signal-safe calls here: write, sigaction, raise.
    char digits[12];
    std::size_t n = 0;
    unsigned value = static_cast<unsigned>(signal_number);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < sizeof(digits));
    char number[12];
    for (std::size_t i = 0; i < n; ++i) {
        number[i] = digits[n - 1 - i];
    }
    number[n] = '\0';

    char text[256];
    std::size_t used = AppendText(text, 0, sizeof(text), "Fatal signal ");
    used = AppendText(text, used, sizeof(text), number);
    if (t_thread_name != nullptr) {
        used = AppendText(text, used, sizeof(text), " in thread ");
        used = AppendText(text, used, sizeof(text), t_thread_name);
    }
    used = AppendText(text, used, sizeof(text), "\n");
    const ssize_t written = ::write(STDERR_FILENO, text, used);
    (void)written;

    // Hand the signal on to whatever handled it before; with the default
    // action the process ends with this signal.
    for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
        if (kFatalSignals[i] == signal_number) {
            ::sigaction(signal_number, &g_previous_actions[i], nullptr);
        }
    }
    ::raise(signal_number);
}

// Gives the thread a signal stack of its own when it has none, so that a
// stack overflow can still be reported; removed again when the thread ends.
class CAltStack
{
public:
    CAltStack()
    {
        stack_t current{};
        if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) {
            return;
        }
        m_memory = std::make_unique<char[]>(kAltStackSize);
        stack_t stack{};
        stack.ss_sp = m_memory.get();
        stack.ss_size = kAltStackSize;
        if (::sigaltstack(&stack, nullptr) != 0) {
            m_memory.reset();
        }
    }
    ~CAltStack()
    {
        if (m_memory == nullptr) {
            return;
        }
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_memory.get()) {
            stack_t disable{};
            disable.ss_flags = SS_DISABLE;
            ::sigaltstack(&disable, nullptr);
        }
    }
    CAltStack(const CAltStack&) = delete;
    CAltStack& operator=(const CAltStack&) = delete;

private:
    std::unique_ptr<char[]> m_memory;
};

}  // namespace

void InstallFatalSignalReport()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
            struct sigaction action {};
            action.sa_sigaction = OnFatalSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            ::sigaction(kFatalSignals[i], &action, &g_previous_actions[i]);
        }
    });
}

void RunThreadBody(const char* name, void (*entry)(void*), void* context, std::atomic<std::uint8_t>* crash_flag)
{
    t_thread_name = name;
    CAltStack alt_stack;
    try {
        try {
            entry(context);
        } catch (const AssertException& e) {
            crash_flag->store(1, std::memory_order_release);
            VRX_LOG_AT(28, kThreadSource, Log::Thread, Log::Info, "%s in thread %s: %s:%d", e.what(), name,
                       e.GetSourceFile(), static_cast<int>(e.GetLine()));
        } catch (const std::exception& e) {
            crash_flag->store(1, std::memory_order_release);
            VRX_LOG_AT(33, kThreadSource, Log::Thread, Log::Info, "std::exception in thread %s: %s", name, e.what());
        } catch (...) {
            crash_flag->store(1, std::memory_order_release);
            VRX_LOG_AT(38, kThreadSource, Log::Thread, Log::Info, "Unknown exception in thread %s", name);
        }
    } catch (...) {
        // A report that fails (no memory for the line) must not end the process.
    }
    t_thread_name = nullptr;
}

}  // namespace vrx::offline
