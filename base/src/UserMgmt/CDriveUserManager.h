// The drive's users: a small table of names with salted password digests kept
// in flash, the one logged-in user, and the role level (Maintainer,
// Production, SuperUser) raised by answering challenges. The interpreter reads
// the role level and the admin state; other components observe role changes.
// Wrong answers to the challenges count drive-wide and lock every challenge
// for a time that doubles with each further wrong answer, so no role can be
// reached by guessing.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CNotifier.h"
#include "LoggedInIndicator.h"
#include "CTimer.h"
#include "CmdStatus.h"
#include "EStatus.h"
#include "ITimerHandler.h"
#include "CDriveUserFlash.h"
#include "PublicKey.h"
#include "SteadyClock.h"

class CCharBuf;
class CCommandList;
class CFlashDriver;

namespace Display {
class CDisplay;
}

namespace UserMgmt {

class CDriveUserManager
{
public:
    static constexpr const char* ADMIN_NAME = "admin";
    static constexpr const char* NO_USER_NAME = "none";
    static constexpr std::uint32_t USER_FILE_VERSION = 1;
    static constexpr std::size_t MAX_USERS = 32;
    static constexpr std::size_t MIN_NAME_LENGTH = 5;
    static constexpr std::size_t MAX_NAME_LENGTH = 32;
    static constexpr std::size_t MIN_PASSWORD_LENGTH = 8;
    // Longer passwords are refused rather than cut, so no prefix of a password
    // logs in. Only the hash is stored, so the whole password counts.
    static constexpr std::size_t MAX_PASSWORD_LENGTH = 128;
    static constexpr std::size_t MAX_STORED_FORM_LENGTH = 79;
    static constexpr std::size_t SALT_LENGTH = 8;
    // The nameless keyword that tells whether a user with a role is logged
    // in; other components read it by id.
    static constexpr std::uint16_t ID_HAS_ROLE = ID_LOGGED_IN_INDICATOR;

    // Status codes of the user operations.
    static constexpr EStatus STATUS_UNKNOWN_FAULT = CmdStatus::UnknownFault;
    static constexpr EStatus STATUS_ACCESS_DENIED = CmdStatus::AccessDenied;
    static constexpr EStatus STATUS_BAD_DATA = CmdStatus::DataTypeIncorrect;
    // A challenge drawn or answered while the challenges are locked.
    static constexpr EStatus STATUS_CHALLENGE_LOCKED = CmdStatus::InsufficientPrivilege;

    // Wrong challenge answers (drive-wide) after which the challenges lock;
    // the first lock time, doubled with each further wrong answer up to the
    // longest. Only a correct answer (or a new drive core) resets them.
    // Wrong logins lock DRV.LOGIN the same way, counted on their own.
    static constexpr std::uint32_t LOCK_AFTER_WRONG_ANSWERS = 3;
    static constexpr std::uint64_t FIRST_LOCK_NS = 1'000'000'000ULL;
    static constexpr std::uint64_t LONGEST_LOCK_NS = 15ULL * 60 * 1'000'000'000ULL;
    // A monotonic clock in nanoseconds.
    using Clock = std::function<std::uint64_t()>;

    enum ERoleLevel : std::uint8_t
    {
        ROLE_NONE = 0,
        ROLE_MAINTAINER = 1,
        ROLE_PRODUCTION = 2,
        ROLE_SUPERUSER = 3
    };

    // The value given to the role observers.
    struct AccessRoles
    {
        std::uint8_t role;
        std::uint8_t reserved;
        std::uint8_t base_role;
    };
    using RoleNotifier = CNotifier<AccessRoles, 8>;

    enum class EChallenge : std::uint8_t
    {
        SuperUser,
        ProductionMode
    };

    // The Maintainer challenge: a 4-character code shown on the drive's display.
    // Runs on service_thread, as every keyword operation of the manager.
    class MaintainerAccessChallenge
    {
    public:
        class DisplayTimerHandler : public ITimerHandler
        {
        public:
            explicit DisplayTimerHandler(MaintainerAccessChallenge& owner) : m_owner(owner) {}
            void OnTimer() override { m_owner.Expire(); }

        private:
            MaintainerAccessChallenge& m_owner;
        };

        MaintainerAccessChallenge() : m_handler(*this), m_timer(&m_handler) {}
        // Holds the code and shows it on the display.
        void Start(const char* code);
        // Forgets the code and takes it off the display.
        void Expire();
        bool IsRunning() const { return m_running; }
        // True when the display shows the code to someone who can answer it.
        bool IsShown() const;

        std::uint32_t m_failures = 0;
        char m_code[5] = {};
        // Set by the drive core while it builds (main thread) or by a test
        // while the drive runs; read on service_thread.
        std::atomic<Display::CDisplay*> m_display{nullptr};

    private:
        DisplayTimerHandler m_handler;
        CTimer m_timer;
        bool m_running = false;
    };

    // The SuperUser and Production Mode challenges: a random code sent
    // encrypted with the challenge key, answered in plain.
    class SpecialAccessChallenge
    {
    public:
        class TimerHandler : public ITimerHandler
        {
        public:
            explicit TimerHandler(SpecialAccessChallenge& owner) : m_owner(owner) {}
            void OnTimer() override { m_owner.Expire(); }

        private:
            SpecialAccessChallenge& m_owner;
        };

        SpecialAccessChallenge() : m_handler(*this), m_timer(&m_handler) {}
        void Start(std::string code);
        void Expire();
        bool IsRunning() const { return m_running; }

        std::string m_code;
        std::array<std::uint8_t, PublicKey::OUTPUT_SIZE> m_encrypted{};
        std::array<char, PublicKey::OUTPUT_SIZE> m_base64{};
        std::uint32_t m_failures = 0;

    private:
        TimerHandler m_handler;
        CTimer m_timer;
        bool m_running = false;
    };

    // The drive's serial number text as the drive core holds it now.
    using SerialNumberSource = std::function<std::string()>;

    // device: the control-board flash that holds the user files;
    // serial_number: the drive core's serial number text, the default admin
    // password.
    CDriveUserManager(CFlashDriver& device, SerialNumberSource serial_number);
    // The user files from another source of file objects.
    CDriveUserManager(UserFileCreator files, SerialNumberSource serial_number);
    ~CDriveUserManager();
    CDriveUserManager(const CDriveUserManager&) = delete;
    CDriveUserManager& operator=(const CDriveUserManager&) = delete;

    // Reads the user file (adding the default admin when it has none) and the SSH key.
    void LoadUserData();
    // Registers the user keywords, then seeds the random generator.
    void RegisterCommands(CCommandList& list);
    // Seeds the random generator from the entropy collector once; 0 or the
    // library's code (logged). Random draws seed on first use as well.
    int SeedRandom();

    // ---- keyword operations ----
    EStatus Login(std::string_view argument);
    EStatus Logout();
    EStatus AddUser(std::string_view argument);
    EStatus DeleteUser(std::string_view argument);
    EStatus SetUserPassword(std::string_view argument);
    EStatus ListUsers(CCharBuf& reply);
    EStatus DumpUserData(CCharBuf& reply);
    EStatus ResetLoginData();
    EStatus ShowLogin(CCharBuf& reply);
    // answer null: start a challenge (the code goes to the display); else answer it.
    // While the challenges are locked both answer STATUS_CHALLENGE_LOCKED.
    EStatus MaintainerChallenge(const char* answer);
    // answer null: start a challenge, its encrypted code (Base64) goes to the reply.
    // While the challenges are locked both answer STATUS_CHALLENGE_LOCKED.
    EStatus SpecialChallenge(EChallenge kind, const char* answer, CCharBuf& reply);
    EStatus SaveUsers();

    // ---- state for the interpreter and other components ----
    std::uint8_t RoleLevel() const { return m_role_level; }
    bool IsAdmin() const { return m_current_user == ADMIN_NAME; }
    bool HasRole() const { return m_role_level != ROLE_NONE; }
    const std::string& CurrentUser() const { return m_current_user; }
    RoleNotifier& GetRoleNotifier() { return m_role_notifier; }
    // The display that shows the Maintainer code; none (null) or one that
    // reaches no one (the null display) leaves every answer wrong. The drive
    // core sets its display while it builds (main thread); a test in process
    // may put in a display of its own while the drive runs.
    void SetDisplay(Display::CDisplay* display) { m_maintainer.m_display.store(display); }
    // The clock of the challenge lock (steady clock by default). Set before
    // the service thread runs: tests in process advance their own.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    bool HasSshPrivateKey() const { return m_ssh_key_read; }
    const char* GetSshPrivateKey() const { return m_ssh_key.data(); }

    // A further source of random bits mixed into every draw (the network stack).
    void SetNetworkEntropy(std::function<std::uint32_t()> source) { m_network_entropy = std::move(source); }

private:
    struct SUser
    {
        std::string name;
        std::string stored_form;
    };
    struct SCrypto;

    SUser* Find(std::string_view name);
    // Inserts in name order; false for a duplicate or a full table.
    EStatus Insert(std::string name, std::string stored_form);
    // Stores "admin" with the drive's serial number text as its password.
    EStatus CreateDefaultAdmin();
    // While the admin entry still is the unsaved default, its password is
    // the serial number text the drive holds now: the serial may change after
    // the user file was read (the offline host gives it later, HW.EDSPARAM
    // may write it).
    void FollowSerialNumber();
    // The stored form of a password under a new salt; empty when no salt could be drawn.
    std::string NewStoredForm(const std::string& password);
    bool Verify(const std::string& stored_form, const std::string& password) const;
    bool RandomSymbols(char* out, std::size_t count, const char* alphabet, std::uint8_t mask);
    void ReadRecord(const char* record);
    void SetRole(std::uint8_t level);
    void NotifyRoles();
    // A drive-wide back-off against guessing: from the third wrong answer
    // on, every further try is refused for a lock time of 1 s, doubled with
    // each further wrong answer up to 15 minutes. service_thread only.
    struct SBackOff
    {
        std::uint32_t wrong_answers = 0;
        std::uint64_t locked_until_ns = 0;
        std::uint64_t lock_ns = 0;
        bool lock_logged = false;

        // True while locked at `now`.
        bool IsLocked(std::uint64_t now) const;
        // Counts a wrong answer given at `now`; from the third on, locks.
        void CountWrongAnswer(std::uint64_t now);
        // A correct answer ends the back-off.
        void Clear() { *this = SBackOff{}; }
        // The present lock time in whole seconds.
        unsigned LockSeconds() const { return static_cast<unsigned>(lock_ns / FIRST_LOCK_NS); }
    };
    // STATUS_CHALLENGE_LOCKED while the challenges are locked (the refusal
    // logged once per lock), else success.
    EStatus CheckChallengeLock();
    // Counts a wrong answer to any challenge; from the third on, locks the
    // challenges for the next lock time.
    void CountWrongAnswer() { m_challenge_lock.CountWrongAnswer(m_clock()); }
    // A correct answer ends the back-off.
    void ClearWrongAnswers() { m_challenge_lock.Clear(); }

    SerialNumberSource m_serial_number;
    std::string m_current_user = NO_USER_NAME;
    std::vector<SUser> m_users;
    bool m_admin_is_default = false;
    std::uint32_t m_login_failures = 0;
    // The challenge lock and the login lock, service_thread only, on one clock.
    Clock m_clock = GetSteadyClockNs64;
    SBackOff m_challenge_lock;
    SBackOff m_login_lock;
    MaintainerAccessChallenge m_maintainer;
    SpecialAccessChallenge m_superuser;
    SpecialAccessChallenge m_production;
    PublicKey m_public_key;
    std::unique_ptr<SCrypto> m_crypto;
    std::uint8_t m_role_level = ROLE_NONE;
    std::uint8_t m_base_role_level = ROLE_NONE;
    std::unique_ptr<CDriveUserFlash> m_storage;
    std::function<std::uint32_t()> m_network_entropy;
    std::array<char, 4096> m_ssh_key{};
    bool m_ssh_key_read = false;
    RoleNotifier m_role_notifier;
};

}  // namespace UserMgmt
