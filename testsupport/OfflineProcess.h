// Runs the real vrx-offline program for end-to-end tests: standard input and
// output through pipes, every wait bounded.
#pragma once

#include <chrono>
#include <string>
#include <vector>

class OfflineProcess
{
public:
    // The program path comes from VRX_OFFLINE_BIN.
    explicit OfflineProcess(const std::vector<std::string>& args = {});
    ~OfflineProcess();
    OfflineProcess(const OfflineProcess&) = delete;
    OfflineProcess& operator=(const OfflineProcess&) = delete;

    static std::string ProgramPath();

    void Write(const std::string& text);
    void CloseInput();

    // Reads standard output until it ends with `marker` (or holds it, when
    // `anywhere`); returns everything read since the last call.
    std::string ReadUntil(const std::string& marker, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Sends a line and returns the reply up to the next prompt (prompt removed).
    std::string Command(const std::string& line);

    // Sends `signal_number` to the running program (kill(2)); nothing once it ended.
    void Signal(int signal_number);
    // Waits for the process to end; returns its exit code, 128 + the signal's
    // number when a signal ended it (-1 on time-out).
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::string ReadAllError();
    std::string ReadAllOutput();
    // Resident memory of the running program in KiB (from /proc), -1 when unknown.
    long ResidentKiB() const;
    // Threads of the running program (from /proc), -1 when unknown.
    int ThreadCount() const;

private:
    bool ReadSome(int fd, std::string& into, std::chrono::milliseconds timeout);

    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_out_buffer;
    int m_exit_code = -1;
    bool m_exited = false;
};
