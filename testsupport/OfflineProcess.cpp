#include "OfflineProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::string OfflineProcess::ProgramPath()
{
    if (const char* path = std::getenv("VRX_OFFLINE_BIN")) {
        return path;
    }
#ifdef VRX_OFFLINE_BIN_PATH
    return VRX_OFFLINE_BIN_PATH;
#else
    return "";
#endif
}

OfflineProcess::OfflineProcess(const std::vector<std::string>& args)
{
    const std::string program = ProgramPath();
    if (program.empty()) {
        throw std::runtime_error("the path of vrx-offline is unknown");
    }
    int in_pipe[2];
    int out_pipe[2];
    int err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argv_text) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    m_pid = fork();
    if (m_pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    m_in = in_pipe[1];
    m_out = out_pipe[0];
    m_err = err_pipe[0];
    signal(SIGPIPE, SIG_IGN);
}

OfflineProcess::~OfflineProcess()
{
    if (m_in >= 0) {
        close(m_in);
    }
    if (!m_exited && m_pid > 0) {
        if (Wait(std::chrono::seconds(10)) < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    if (m_out >= 0) {
        close(m_out);
    }
    if (m_err >= 0) {
        close(m_err);
    }
}

void OfflineProcess::Write(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(m_in, text.data() + done, text.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            throw std::runtime_error("write to the program failed");
        }
        done += static_cast<std::size_t>(n);
    }
}

void OfflineProcess::CloseInput()
{
    if (m_in >= 0) {
        close(m_in);
        m_in = -1;
    }
}

bool OfflineProcess::ReadSome(int fd, std::string& into, std::chrono::milliseconds timeout)
{
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) {
        return false;
    }
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string OfflineProcess::ReadUntil(const std::string& marker, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (true) {
        const std::size_t at = m_out_buffer.find(marker);
        if (at != std::string::npos) {
            std::string result = m_out_buffer.substr(0, at + marker.size());
            m_out_buffer.erase(0, at + marker.size());
            return result;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !ReadSome(m_out, m_out_buffer, left)) {
            std::string result = m_out_buffer;
            m_out_buffer.clear();
            return result;
        }
    }
}

std::string OfflineProcess::Command(const std::string& line)
{
    Write(line + "\n");
    std::string reply = ReadUntil("==>");
    if (reply.size() >= 3 && reply.compare(reply.size() - 3, 3, "==>") == 0) {
        reply.resize(reply.size() - 3);
    }
    return reply;
}

void OfflineProcess::Signal(int signal_number)
{
    if (!m_exited && m_pid > 0) {
        kill(m_pid, signal_number);
    }
}

int OfflineProcess::Wait(std::chrono::milliseconds timeout)
{
    if (m_exited) {
        return m_exit_code;
    }
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_exited = true;
            m_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_exit_code;
        }
        // Keep the pipes drained so the program never blocks on a full pipe.
        if (!ReadSome(m_out, m_out_buffer, std::chrono::milliseconds(20))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return -1;
}

std::string OfflineProcess::ReadAllError()
{
    std::string text;
    while (ReadSome(m_err, text, std::chrono::milliseconds(200))) {
    }
    return text;
}

std::string OfflineProcess::ReadAllOutput()
{
    while (ReadSome(m_out, m_out_buffer, std::chrono::milliseconds(200))) {
    }
    std::string text = m_out_buffer;
    m_out_buffer.clear();
    return text;
}

namespace {
// The number after `field` in the /proc status of the process, -1 when absent.
long StatusField(int pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return -1;
}
}  // namespace

long OfflineProcess::ResidentKiB() const
{
    return StatusField(m_pid, "VmRSS:");
}

int OfflineProcess::ThreadCount() const
{
    return static_cast<int>(StatusField(m_pid, "Threads:"));
}
