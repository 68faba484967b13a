// The drive's users: a small table of names with salted password digests kept
// in flash, the one logged-in user, and the role level (Maintainer,
// Production, SuperUser) raised by answering challenges. The interpreter reads
// the role level and the admin state; other components observe role changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "CNotifier.h"
#include "CTimer.h"
#include "CmdStatus.h"
#include "EStatus.h"
#include "ITimerHandler.h"
#include "CDriveUserFlash.h"
#include "PublicKey.h"

class CCharBuf;
class CCommandList;
class CFlashDriver;

namespace UserMgmt {

class CDriveUserManager
{
public:
    static constexpr const char* ADMIN_NAME = "admin";
    static constexpr const char* NO_USER_NAME = "none";
    static constexpr const char* DEFAULT_SERIAL_NUMBER = "0-0000-00000";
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

    // Status codes of the user operations.
    static constexpr EStatus STATUS_UNKNOWN_FAULT = CmdStatus::UnknownFault;
    static constexpr EStatus STATUS_NOT_FOUND = 2;
    static constexpr EStatus STATUS_ACCESS_DENIED = CmdStatus::AccessDenied;
    static constexpr EStatus STATUS_BAD_DATA = CmdStatus::DataTypeIncorrect;
    static constexpr EStatus STATUS_DUPLICATED = 275;
    static constexpr EStatus STATUS_TOO_MANY_USERS = 279;
    static constexpr EStatus STATUS_BAD_USERNAME_SIZE = 280;
    static constexpr EStatus STATUS_BAD_PASSWORD_SIZE = 281;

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
        void Start(const char* code);
        void Expire();
        bool IsRunning() const { return m_running; }
        // The code as the display shows it; the display reads it from its
        // own thread, so the code is handed over under a lock.
        std::string DisplayedCode() const;

        std::uint32_t m_failures = 0;
        char m_code[5] = {};
        mutable std::mutex m_code_mutex;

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

    // device: the control-board flash that holds the user files; serial_number:
    // the drive's serial number, the default admin password.
    explicit CDriveUserManager(CFlashDriver& device, std::string serial_number = DEFAULT_SERIAL_NUMBER);
    // The user files from another source of file objects.
    explicit CDriveUserManager(UserFileCreator files, std::string serial_number = DEFAULT_SERIAL_NUMBER);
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
    EStatus MaintainerChallenge(const char* answer);
    // answer null: start a challenge, its encrypted code (Base64) goes to the reply.
    EStatus SpecialChallenge(EChallenge kind, const char* answer, CCharBuf& reply);
    EStatus SaveUsers();

    // ---- state for the interpreter and other components ----
    std::uint8_t RoleLevel() const { return m_role_level; }
    bool IsAdmin() const { return m_current_user == ADMIN_NAME; }
    bool HasRole() const { return m_role_level != ROLE_NONE; }
    const std::string& CurrentUser() const { return m_current_user; }
    RoleNotifier& GetRoleNotifier() { return m_role_notifier; }
    // The Maintainer code the drive's display shows (empty when none); any
    // thread may read it.
    std::string GetDisplayedCode() const { return m_maintainer.DisplayedCode(); }
    bool HasSshPrivateKey() const { return m_ssh_key_read; }
    const char* GetSshPrivateKey() const { return m_ssh_key.data(); }
    // The RSA public key of the challenges, DER (empty when the configured key is unusable).
    const std::vector<std::uint8_t>& GetChallengeKey() const { return m_challenge_key; }

    // The drive's serial number. While the admin entry still is the unsaved
    // default, its password follows the new serial number.
    void SetSerialNumber(std::string serial_number);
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
    EStatus CreateDefaultAdmin();
    // The stored form of a password under a new salt; empty when no salt could be drawn.
    std::string NewStoredForm(const std::string& password);
    bool Verify(const std::string& stored_form, const std::string& password) const;
    bool RandomSymbols(char* out, std::size_t count, const char* alphabet, std::uint8_t mask);
    void ReadRecord(const char* record);
    void SetRole(std::uint8_t level);
    void NotifyRoles();

    std::string m_serial_number;
    std::string m_current_user = NO_USER_NAME;
    std::vector<SUser> m_users;
    bool m_admin_is_default = false;
    std::uint32_t m_login_failures = 0;
    MaintainerAccessChallenge m_maintainer;
    SpecialAccessChallenge m_superuser;
    SpecialAccessChallenge m_production;
    PublicKey m_public_key;
    std::unique_ptr<SCrypto> m_crypto;
    std::vector<std::uint8_t> m_challenge_key;
    std::uint8_t m_role_level = ROLE_NONE;
    std::uint8_t m_base_role_level = ROLE_NONE;
    std::unique_ptr<CDriveUserFlash> m_storage;
    std::function<std::uint32_t()> m_network_entropy;
    std::array<char, 4096> m_ssh_key{};
    bool m_ssh_key_read = false;
    RoleNotifier m_role_notifier;
};

}  // namespace UserMgmt
