// The real vrx-offline program for the benchmarks, driven over the offline
// control protocol on its standard input and output; every wait is bounded.
// The program path is built in and can be replaced through VRX_OFFLINE_BIN.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "BoundedRead.h"

class OfflineProgram
{
public:
    static constexpr std::string_view PROMPT = "==>";
    static constexpr int WAIT_MS = 5000;

    static std::string Path()
    {
        if (const char* path = std::getenv("VRX_OFFLINE_BIN"); path != nullptr && *path != '\0') {
            return path;
        }
#ifdef VRX_OFFLINE_BIN_PATH
        return VRX_OFFLINE_BIN_PATH;
#else
        return "vrx-offline";
#endif
    }

    // Starts the program; Started() tells whether that worked.
    OfflineProgram()
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0) {
            return;
        }
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }
        ::signal(SIGPIPE, SIG_IGN);
        const std::string path = Path();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            const int null_device = ::open("/dev/null", O_WRONLY);
            if (null_device >= 0) {
                ::dup2(null_device, 2);
            }
            ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_in = input[1];
        m_out = output[0];
        if (m_pid < 0) {
            Close();
        }
    }
    // Asks the program to end, then makes sure it has.
    ~OfflineProgram()
    {
        if (m_pid > 0) {
            Send("stop\nexit\n");
            ::close(m_in);
            m_in = -1;
            char drain[256];
            pollfd entry{m_out, POLLIN, 0};
            while (::poll(&entry, 1, WAIT_MS) == 1 && ::read(m_out, drain, sizeof(drain)) > 0) {
            }
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
        }
        Close();
    }
    OfflineProgram(const OfflineProgram&) = delete;
    OfflineProgram& operator=(const OfflineProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    int Pid() const { return m_pid; }

    bool Send(std::string_view text) const
    {
        while (!text.empty()) {
            const ssize_t count = ::write(m_in, text.data(), text.size());
            if (count <= 0) {
                return false;
            }
            text.remove_prefix(static_cast<std::size_t>(count));
        }
        return true;
    }
    // Reads until the output ends with the prompt; false on time-out or end.
    bool ReadPrompt() { return ReadUntilEnd(m_out, PROMPT, m_received, WAIT_MS); }
    // Sends one line of the protocol and waits for the prompt after it.
    bool Command(std::string_view line) { return Send(std::string(line) + "\n") && ReadPrompt(); }
    const std::string& Received() const { return m_received; }

    // Resident memory of the program in MiB (its VmRSS), 0 when unknown.
    double ResidentMiB() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string field;
        while (status >> field) {
            if (field == "VmRSS:") {
                double kib = 0;
                status >> kib;
                return kib / 1024.0;
            }
        }
        return 0;
    }

private:
    void Close()
    {
        if (m_in >= 0) {
            ::close(m_in);
            m_in = -1;
        }
        if (m_out >= 0) {
            ::close(m_out);
            m_out = -1;
        }
    }

    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_received;
};
