#include "CDriveUserManager.h"

#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "CActionCommand.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CInfoCommand.h"
#include "CReadOnlyCommand.h"
#include "CWriteOnlyCommand.h"
#include "CChallengeKey.h"
#include "CFileSecurityLayerChecker.h"
#include "Display/CDisplay.h"
#include "IFile.h"
#include "Log.h"
#include "LoginCommand.h"
#include "PwdRootCommand.h"
#include "SecretWords.h"

namespace UserMgmt {

namespace {
constexpr const char* DRIVE_USER_MANAGER_LOG_PATH = "base/src/UserMgmt/CDriveUserManager";
constexpr const char* STORED_FORM_PREFIX = "$5$";
constexpr std::size_t PREFIX_LENGTH = 3;
constexpr std::size_t SUPERUSER_CODE_LENGTH = 12;
constexpr std::size_t PRODUCTION_CODE_LENGTH = 10;
constexpr std::size_t MAINTAINER_CODE_LENGTH = 4;
// A wrong Maintainer answer this many times discards the code.
constexpr std::uint32_t MAX_CHALLENGE_FAILURES = 3;
constexpr int BASE64_BUFFER_TOO_SMALL = -42;  // MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL
constexpr std::size_t BASE64_LIMIT = 1022;
constexpr const char* DRBG_PERSONALIZATION = "vrx drive user management";

// 64 symbols of salts and codes, 32 of the Maintainer codes.
constexpr const char SALT_ALPHABET[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr const char MAINTAINER_ALPHABET[] = "0123456789ABCDEFGHJKLMNPRSTUVWXY";
static_assert(sizeof(SALT_ALPHABET) == 65 && sizeof(MAINTAINER_ALPHABET) == 33);

const char* const ROLE_NAMES[] = {"Maintainer", "Production", "SuperUser"};

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Length of the run of word characters at the start.
std::size_t WordLength(std::string_view text)
{
    std::size_t length = 0;
    while (length < text.size() && IsWordCharacter(text[length])) {
        ++length;
    }
    return length;
}

// Matches "^(\w+)[ ]+(.+)[ ]*$": a name, blanks and the rest of the line as
// the password (trailing blanks included; no line breaks).
bool SplitNameAndRest(std::string_view argument, std::string& name, std::string& rest)
{
    const std::size_t name_length = WordLength(argument);
    if (name_length == 0) {
        return false;
    }
    std::size_t position = name_length;
    while (position < argument.size() && argument[position] == ' ') {
        ++position;
    }
    const std::size_t blanks = position - name_length;
    if (blanks == 0) {
        return false;
    }
    std::string_view tail = argument.substr(position);
    if (tail.empty()) {
        // Only blanks follow: the last one is the whole password.
        if (blanks < 2) {
            return false;
        }
        tail = argument.substr(argument.size() - 1);
    }
    if (tail.find_first_of("\r\n") != std::string_view::npos) {
        return false;
    }
    name.assign(argument.substr(0, name_length));
    rest.assign(tail);
    return true;
}

// Matches "^(\w+)[ ]*$": a name and nothing but blanks after it.
bool MatchName(std::string_view argument, std::string& name)
{
    const std::size_t name_length = WordLength(argument);
    if (name_length == 0 || argument.find_first_not_of(' ', name_length) != std::string_view::npos) {
        return false;
    }
    name.assign(argument.substr(0, name_length));
    return true;
}

// The name and password rules of the user keywords and of the stored records.
EStatus ParseNameAndPassword(std::string_view argument, std::string& name, std::string& password,
                             std::size_t max_password_length)
{
    if (!SplitNameAndRest(argument, name, password)) {
        return CDriveUserManager::STATUS_BAD_DATA;
    }
    if (name.size() < CDriveUserManager::MIN_NAME_LENGTH || name.size() > CDriveUserManager::MAX_NAME_LENGTH) {
        return CmdStatus::BadUsernameSize;
    }
    if (password.size() > max_password_length) {
        return CmdStatus::BadPasswordSize;
    }
    if (name != CDriveUserManager::ADMIN_NAME && password.size() < CDriveUserManager::MIN_PASSWORD_LENGTH) {
        return CmdStatus::BadPasswordSize;
    }
    return STATUS_SUCCESS;
}

// Compares without stopping at the first difference.
bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

// "$5$" + salt + "$" + Base64 of SHA-256(salt "$" password).
std::string BuildStoredForm(const std::string& salt, const std::string& password)
{
    const std::string input = salt + "$" + password;
    std::uint8_t digest[CFileSecurityLayerChecker::DIGEST_SIZE];
    std::string form;
    if (!CFileSecurityLayerChecker::Sha256(input.data(), input.size(), digest)) {
        return form;
    }
    unsigned char text[64];
    std::size_t length = 0;
    if (mbedtls_base64_encode(text, sizeof(text), &length, digest, sizeof(digest)) != 0) {
        return form;
    }
    form = std::string(STORED_FORM_PREFIX) + salt + "$" + std::string(reinterpret_cast<const char*>(text), length);
    if (form.size() > CDriveUserManager::MAX_STORED_FORM_LENGTH) {
        form.resize(CDriveUserManager::MAX_STORED_FORM_LENGTH);
    }
    return form;
}
}  // namespace

struct CDriveUserManager::SCrypto
{
    SCrypto()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
    }
    ~SCrypto()
    {
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
    SCrypto(const SCrypto&) = delete;
    SCrypto& operator=(const SCrypto&) = delete;

    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    bool seeded = false;
};

// ---- challenges ----

void CDriveUserManager::MaintainerAccessChallenge::Start(const char* code)
{
    m_timer.Stop();
    m_failures = 0;
    std::snprintf(m_code, sizeof(m_code), "%s", code);
    if (Display::CDisplay* display = m_display.load()) {
        display->ShowAccessCode(m_code);
    }
    m_timer.Start();
    m_running = true;
}

void CDriveUserManager::MaintainerAccessChallenge::Expire()
{
    m_timer.Stop();
    m_running = false;
    m_failures = 0;
    m_code[0] = '\0';
    if (Display::CDisplay* display = m_display.load()) {
        display->ShowAccessCode(m_code);
    }
}

bool CDriveUserManager::MaintainerAccessChallenge::IsShown() const
{
    const Display::CDisplay* display = m_display.load();
    return display != nullptr && display->ShowsAccessCode();
}

void CDriveUserManager::SpecialAccessChallenge::Start(std::string code)
{
    m_code = std::move(code);
    m_timer.Start();
    m_running = true;
}

void CDriveUserManager::SpecialAccessChallenge::Expire()
{
    m_timer.Stop();
    m_running = false;
    m_failures = 0;
    m_code.clear();
}

// ---- construction and loading ----

CDriveUserManager::CDriveUserManager(CFlashDriver& device, SerialNumberSource serial_number)
    : m_serial_number(std::move(serial_number)),
      m_crypto(std::make_unique<SCrypto>()),
      m_storage(std::make_unique<CDriveUserFlash>(device))
{
}

CDriveUserManager::CDriveUserManager(UserFileCreator files, SerialNumberSource serial_number)
    : m_serial_number(std::move(serial_number)),
      m_crypto(std::make_unique<SCrypto>()),
      m_storage(std::make_unique<CDriveUserFlash>(std::move(files)))
{
}

CDriveUserManager::~CDriveUserManager() = default;

void CDriveUserManager::LoadUserData()
{
    std::uint32_t version = 0;
    m_storage->ReadUsers(version, [this](std::uint32_t, const char* record) { ReadRecord(record); });
    if (Find(ADMIN_NAME) == nullptr) {
        CreateDefaultAdmin();
    }
    m_ssh_key_read = m_storage->ReadSshKey(m_ssh_key.data());
}

void CDriveUserManager::ReadRecord(const char* record)
{
    std::string name;
    std::string stored_form;
    if (ParseNameAndPassword(record, name, stored_form, MAX_PASSWORD_LENGTH) == STATUS_SUCCESS) {
        Insert(std::move(name), std::move(stored_form));
    }
}

void CDriveUserManager::RegisterCommands(CCommandList& list)
{
    using M = CDriveUserManager;
    constexpr std::uint16_t TEXT_LIMIT = 255;
    constexpr std::uint8_t CHALLENGE_TIMEOUT_SECONDS = 10;
    // `secret`: the words of the line that hold the password (SecretWords.h).
    const auto text_keyword = [&](std::uint16_t id, const char* name, std::uint64_t flags,
                                  EStatus (M::*operation)(std::string_view), std::uint8_t secret) {
        auto* command = MakeSingleInstanceCommand<CWriteOnlyCommand<const char*>>(
            id, name, flags, 0, 0,
            std::make_shared<CSetCmdDataReturnEStatus<M, const char*>>(
                this, [operation](M* manager, const char* text) {
                    return text != nullptr ? (manager->*operation)(text) : STATUS_BAD_DATA;
                }),
            std::make_shared<CCommandLimitsCharData<>>(TEXT_LIMIT));
        command->SetSecretWords(secret);
        list.RegisterCommand(command);
    };
    const auto challenge_keyword = [&](std::uint16_t id, const char* name, EChallenge kind) {
        auto* command = MakeCommand<CInfoCommandWithArguments<M>>(
            id, name, this,
            [kind](M* manager, CCharBuf& reply, std::uint16_t count, const char* const* texts) {
                return manager->SpecialChallenge(kind, count != 0 ? texts[0] : nullptr, reply);
            },
            0, 1, static_cast<std::uint32_t>((ATT_MAINTAINER | ATT_NOLIST) >> 32));
        command->SetExtendedTimeout(CHALLENGE_TIMEOUT_SECONDS);
        // The challenge's answer.
        command->SetSecretWords(SecretWords::From(0));
        list.RegisterCommand(command);
    };

    // "name password": the password is the rest of the line.
    text_keyword(225, "DRV.ADDUSER", ATT_ADMIN_ONLY, &M::AddUser, SecretWords::From(1));
    text_keyword(226, "DRV.DELUSER", ATT_ADMIN_ONLY, &M::DeleteUser, 0);
    text_keyword(227, "DRV.SETUSERPWD", 0, &M::SetUserPassword, SecretWords::From(1));
    auto* list_users = MakeCommand<CInfoCommand<M>>(228, "DRV.LISTUSERS", this, &M::ListUsers);
    list_users->AddFlags(ATT_ADMIN_ONLY);
    list.RegisterCommand(list_users);
    auto* dump = MakeCommand<CInfoCommand<M>>(229, "DRV.DUMPUSERDATA", this, &M::DumpUserData);
    dump->AddFlags(ATT_ADMIN_ONLY);
    list.RegisterCommand(dump);
    list.RegisterCommand(new LoginCommand(*this));
    list.RegisterCommand(MakeSingleInstanceCommand<CActionCommand>(
        231, "DRV.LOGOUT", 0, std::make_shared<CSimpleActionCommandData<M>>(this, &M::Logout)));
    list.RegisterCommand(new PwdRootCommand(*this));
    list.RegisterCommand(MakeSingleInstanceCommand<CReadOnlyCommand<bool>>(
        ID_HAS_ROLE, "", 0, 0, 0, std::make_shared<CGetCmdDataReturnType<M, bool>>(this, &M::HasRole)));
    list.RegisterCommand(MakeSingleInstanceCommand<CActionCommand>(
        236, "DRV.RESETLOGINDATA", ATT_MAINTAINER | ATT_NOLIST,
        std::make_shared<CSimpleActionCommandData<M>>(this, &M::ResetLoginData)));
    challenge_keyword(233, "DRV.PWDSUPERUSER", EChallenge::SuperUser);
    challenge_keyword(234, "DRV.PWDPRODMODE", EChallenge::ProductionMode);

    SeedRandom();
}

int CDriveUserManager::SeedRandom()
{
    if (m_crypto->seeded) {
        return 0;
    }
    const int ret = mbedtls_ctr_drbg_seed(&m_crypto->drbg, mbedtls_entropy_func, &m_crypto->entropy,
                                          reinterpret_cast<const unsigned char*>(DRBG_PERSONALIZATION),
                                          std::strlen(DRBG_PERSONALIZATION));
    if (ret != 0) {
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to seed drbg [%d]", ret);
        return ret;
    }
    m_crypto->seeded = true;
    return 0;
}

bool CDriveUserManager::RandomSymbols(char* out, std::size_t count, const char* alphabet, std::uint8_t mask)
{
    if (SeedRandom() != 0) {
        return false;
    }
    unsigned char bytes[16];
    if (count > sizeof(bytes)) {
        return false;
    }
    unsigned char additional[4] = {};
    std::size_t additional_length = 0;
    if (m_network_entropy) {
        const std::uint32_t word = m_network_entropy();
        std::memcpy(additional, &word, sizeof(word));
        additional_length = sizeof(additional);
    }
    const int ret = mbedtls_ctr_drbg_random_with_add(&m_crypto->drbg, bytes, count, additional, additional_length);
    if (ret != 0) {
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to draw random data [%d]", ret);
        return false;
    }
    // The alphabets have 64 and 32 symbols: masking a byte keeps every symbol equally likely.
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = alphabet[bytes[i] & mask];
    }
    return true;
}

// ---- the table ----

CDriveUserManager::SUser* CDriveUserManager::Find(std::string_view name)
{
    const auto it = std::lower_bound(m_users.begin(), m_users.end(), name,
                                     [](const SUser& user, std::string_view key) { return user.name < key; });
    return it != m_users.end() && it->name == name ? &*it : nullptr;
}

EStatus CDriveUserManager::Insert(std::string name, std::string stored_form)
{
    const auto it = std::lower_bound(m_users.begin(), m_users.end(), name,
                                     [](const SUser& user, const std::string& key) { return user.name < key; });
    if (it != m_users.end() && it->name == name) {
        return CmdStatus::Duplicated;
    }
    if (m_users.size() >= MAX_USERS) {
        return CmdStatus::TooManyUsers;
    }
    m_users.insert(it, SUser{std::move(name), std::move(stored_form)});
    return STATUS_SUCCESS;
}

std::string CDriveUserManager::NewStoredForm(const std::string& password)
{
    char salt[SALT_LENGTH];
    if (!RandomSymbols(salt, SALT_LENGTH, SALT_ALPHABET, 63)) {
        return {};
    }
    return BuildStoredForm(std::string(salt, SALT_LENGTH), password);
}

bool CDriveUserManager::Verify(const std::string& stored_form, const std::string& password) const
{
    if (stored_form.compare(0, PREFIX_LENGTH, STORED_FORM_PREFIX) != 0) {
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Security: In [%s], Wrong crypo type in hash [%s]",
                CDriveUserFlash::USER_FILE_NAME, stored_form.c_str());
        return false;
    }
    const std::size_t end_of_salt = stored_form.find('$', PREFIX_LENGTH);
    if (end_of_salt != PREFIX_LENGTH + SALT_LENGTH) {
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Security: In [%s], Wrong Salt Length in hash [%s]",
                CDriveUserFlash::USER_FILE_NAME, stored_form.c_str());
        return false;
    }
    const std::string form = BuildStoredForm(stored_form.substr(PREFIX_LENGTH, SALT_LENGTH), password);
    return !form.empty() && SameText(form, stored_form);
}

EStatus CDriveUserManager::CreateDefaultAdmin()
{
    std::string form = NewStoredForm(m_serial_number ? m_serial_number() : std::string());
    if (form.empty()) {
        return STATUS_UNKNOWN_FAULT;
    }
    if (SUser* admin = Find(ADMIN_NAME)) {
        admin->stored_form = std::move(form);
    } else {
        Insert(ADMIN_NAME, std::move(form));
    }
    m_admin_is_default = true;
    return STATUS_SUCCESS;
}

void CDriveUserManager::FollowSerialNumber()
{
    if (m_admin_is_default) {
        CreateDefaultAdmin();
    }
}

EStatus CDriveUserManager::SaveUsers()
{
    FollowSerialNumber();
    std::size_t cursor = 0;
    char record[CDriveUserFlash::BLOCK_SIZE];
    const UserDataFetch fetch = [&]() -> const char* {
        if (cursor >= m_users.size()) {
            return nullptr;
        }
        std::memset(record, ' ', sizeof(record));
        const SUser& user = m_users[cursor++];
        std::snprintf(record, sizeof(record), "%s %s", user.name.c_str(), user.stored_form.c_str());
        return record;
    };
    const EStatus status =
        m_storage->WriteUsers(USER_FILE_VERSION, static_cast<std::uint32_t>(m_users.size()), fetch);
    if (status == STATUS_SUCCESS) {
        m_admin_is_default = false;
    }
    return status;
}

// ---- login ----

EStatus CDriveUserManager::Login(std::string_view argument)
{
    std::string name;
    std::string password;
    if (ParseNameAndPassword(argument, name, password, MAX_PASSWORD_LENGTH) != STATUS_SUCCESS) {
        return STATUS_ACCESS_DENIED;
    }
    // While logins are locked no password is tried, so guessing gains nothing.
    if (m_login_lock.IsLocked(m_clock())) {
        if (!m_login_lock.lock_logged) {
            m_login_lock.lock_logged = true;
            VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: Login refused for [%s], logins locked for [%u] s",
                    name.c_str(), m_login_lock.LockSeconds());
        }
        return STATUS_ACCESS_DENIED;
    }
    if (name == ADMIN_NAME) {
        FollowSerialNumber();
    }
    const SUser* user = Find(name);
    if (user != nullptr && Verify(user->stored_form, password)) {
        m_login_lock.Clear();
        m_login_failures = 0;
        if (m_current_user != NO_USER_NAME) {
            Logout();
        }
        m_current_user = name;
        return STATUS_SUCCESS;
    }
    ++m_login_failures;
    VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: Login failure[%d] for [%s]",
            static_cast<int>(m_login_failures), name.c_str());
    m_login_lock.CountWrongAnswer(m_clock());
    return STATUS_ACCESS_DENIED;
}

EStatus CDriveUserManager::Logout()
{
    m_current_user = NO_USER_NAME;
    if (m_maintainer.IsRunning()) {
        m_maintainer.Expire();
    }
    // The rights of the session end with it: observers learn the fallen level.
    SetRole(m_base_role_level);
    NotifyRoles();
    return STATUS_SUCCESS;
}

EStatus CDriveUserManager::ShowLogin(CCharBuf& reply)
{
    reply.Write(m_current_user.c_str());
    for (std::uint8_t level = ROLE_MAINTAINER; level <= m_role_level && level <= ROLE_SUPERUSER; ++level) {
        reply.Write(" [");
        reply.Write(ROLE_NAMES[level - 1]);
        reply.Write("]");
    }
    return STATUS_SUCCESS;
}

// ---- user administration ----

EStatus CDriveUserManager::AddUser(std::string_view argument)
{
    if (!IsAdmin()) {
        return STATUS_ACCESS_DENIED;
    }
    std::string name;
    std::string password;
    EStatus status = ParseNameAndPassword(argument, name, password, MAX_PASSWORD_LENGTH);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (Find(name) != nullptr) {
        return CmdStatus::Duplicated;
    }
    if (m_users.size() >= MAX_USERS) {
        return CmdStatus::TooManyUsers;
    }
    std::string form = NewStoredForm(password);
    if (form.empty()) {
        return STATUS_UNKNOWN_FAULT;
    }
    status = Insert(std::move(name), std::move(form));
    return status != STATUS_SUCCESS ? status : SaveUsers();
}

EStatus CDriveUserManager::SetUserPassword(std::string_view argument)
{
    std::string name;
    std::string password;
    const EStatus status = ParseNameAndPassword(argument, name, password, MAX_PASSWORD_LENGTH);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (name != m_current_user && !IsAdmin()) {
        return STATUS_ACCESS_DENIED;
    }
    SUser* user = Find(name);
    if (user == nullptr) {
        return CmdStatus::DataNotFound;
    }
    std::string form = NewStoredForm(password);
    if (form.empty()) {
        return STATUS_UNKNOWN_FAULT;
    }
    user->stored_form = std::move(form);
    if (name == ADMIN_NAME) {
        m_admin_is_default = false;
    }
    return SaveUsers();
}

EStatus CDriveUserManager::DeleteUser(std::string_view argument)
{
    if (!IsAdmin()) {
        return STATUS_ACCESS_DENIED;
    }
    std::string name;
    if (!MatchName(argument, name)) {
        return STATUS_BAD_DATA;
    }
    if (name.size() < MIN_NAME_LENGTH || name.size() > MAX_NAME_LENGTH) {
        return CmdStatus::BadUsernameSize;
    }
    SUser* user = Find(name);
    if (user == nullptr) {
        return CmdStatus::DataNotFound;
    }
    if (name == ADMIN_NAME) {
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Security: Attempting to delete Admin");
        return STATUS_ACCESS_DENIED;
    }
    m_users.erase(m_users.begin() + (user - m_users.data()));
    return SaveUsers();
}

EStatus CDriveUserManager::ListUsers(CCharBuf& reply)
{
    if (!IsAdmin()) {
        return STATUS_ACCESS_DENIED;
    }
    for (std::size_t i = 0; i < m_users.size(); ++i) {
        if (i != 0) {
            reply.Write("\r\n");
        }
        reply.Write(m_users[i].name.c_str());
    }
    return STATUS_SUCCESS;
}

EStatus CDriveUserManager::DumpUserData(CCharBuf& reply)
{
    if (!IsAdmin()) {
        return STATUS_ACCESS_DENIED;
    }
    for (std::size_t i = 0; i < m_users.size(); ++i) {
        if (i != 0) {
            reply.Write("\r\n");
        }
        reply.Write(m_users[i].name.c_str());
        reply.Write(" ");
        reply.Write(m_users[i].stored_form.c_str());
    }
    return STATUS_SUCCESS;
}

EStatus CDriveUserManager::ResetLoginData()
{
    std::unique_ptr<IFile> file = m_storage->OpenFile(CDriveUserFlash::USER_FILE_NAME, 0);
    if (!file) {
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "UserData file not found. Nothing to delete.");
    } else {
        EStatus status = file->Close(false);
        if (status == STATUS_SUCCESS) {
            status = file->Delete();
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    m_users.clear();
    CreateDefaultAdmin();
    VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: Reset all user Data [%s]", m_current_user.c_str());
    return STATUS_SUCCESS;
}

// ---- roles ----

void CDriveUserManager::SetRole(std::uint8_t level)
{
    m_role_level = level;
}

void CDriveUserManager::NotifyRoles()
{
    m_role_notifier.Notify(AccessRoles{m_role_level, 0, m_base_role_level});
}

bool CDriveUserManager::SBackOff::IsLocked(std::uint64_t now) const
{
    return wrong_answers >= LOCK_AFTER_WRONG_ANSWERS && now < locked_until_ns;
}

void CDriveUserManager::SBackOff::CountWrongAnswer(std::uint64_t now)
{
    if (wrong_answers < std::numeric_limits<std::uint32_t>::max()) {
        ++wrong_answers;
    }
    if (wrong_answers < LOCK_AFTER_WRONG_ANSWERS) {
        return;
    }
    // 1 s at the third wrong answer, doubled with each further one.
    lock_ns = FIRST_LOCK_NS;
    for (std::uint32_t i = LOCK_AFTER_WRONG_ANSWERS; i < wrong_answers && lock_ns < LONGEST_LOCK_NS; ++i) {
        lock_ns *= 2;
    }
    lock_ns = std::min(lock_ns, LONGEST_LOCK_NS);
    locked_until_ns = now + lock_ns;
    lock_logged = false;
}

EStatus CDriveUserManager::CheckChallengeLock()
{
    if (!m_challenge_lock.IsLocked(m_clock())) {
        return STATUS_SUCCESS;
    }
    // A client that keeps asking while locked costs one log line per lock.
    if (!m_challenge_lock.lock_logged) {
        m_challenge_lock.lock_logged = true;
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: User [%s] refused, challenges locked for [%u] s",
                m_current_user.c_str(), m_challenge_lock.LockSeconds());
    }
    return STATUS_CHALLENGE_LOCKED;
}

EStatus CDriveUserManager::MaintainerChallenge(const char* answer)
{
    const char* user = m_current_user.c_str();
    if (const EStatus locked = CheckChallengeLock(); locked != STATUS_SUCCESS) {
        return locked;
    }
    if (answer == nullptr) {
        const bool role_falls = m_role_level != m_base_role_level;
        SetRole(m_base_role_level);
        char code[MAINTAINER_CODE_LENGTH + 1] = {};
        if (!RandomSymbols(code, MAINTAINER_CODE_LENGTH, MAINTAINER_ALPHABET, 31)) {
            m_maintainer.Expire();
        } else {
            m_maintainer.Start(code);
        }
        if (role_falls) {
            NotifyRoles();
        }
        return m_maintainer.IsRunning() ? STATUS_SUCCESS : STATUS_UNKNOWN_FAULT;
    }
    if (!m_maintainer.IsRunning()) {
        m_maintainer.Expire();
        SetRole(m_base_role_level);
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: User [%s] asked for Root role without challenge state",
                user);
    } else {
        // A code that no one could read cannot be answered: every answer to
        // it is wrong.
        bool match = m_maintainer.IsShown() && std::strlen(answer) == MAINTAINER_CODE_LENGTH;
        for (std::size_t i = 0; match && i < MAINTAINER_CODE_LENGTH; ++i) {
            match = std::toupper(static_cast<unsigned char>(answer[i])) == m_maintainer.m_code[i];
        }
        if (match) {
            m_maintainer.Expire();
            ClearWrongAnswers();
            SetRole(ROLE_MAINTAINER);
            VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: User [%s] assumed Maintainer role", user);
        } else {
            ++m_maintainer.m_failures;
            VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: User [%s] failed [%d] times to assume Root role",
                    user, static_cast<int>(m_maintainer.m_failures));
            SetRole(m_base_role_level);
            CountWrongAnswer();
            // A short code must not be open to guessing: it is gone after a few misses.
            if (m_maintainer.m_failures >= MAX_CHALLENGE_FAILURES) {
                m_maintainer.Expire();
            }
        }
    }
    NotifyRoles();
    return STATUS_SUCCESS;
}

EStatus CDriveUserManager::SpecialChallenge(EChallenge kind, const char* answer, CCharBuf& reply)
{
    const bool superuser = kind == EChallenge::SuperUser;
    SpecialAccessChallenge& challenge = superuser ? m_superuser : m_production;
    const char* role_text = superuser ? "SuperUser" : "Production Mode";
    const char* user = m_current_user.c_str();
    if (const EStatus locked = CheckChallengeLock(); locked != STATUS_SUCCESS) {
        return locked;
    }

    if (answer == nullptr) {
        challenge.Expire();
        const std::size_t length = superuser ? SUPERUSER_CODE_LENGTH : PRODUCTION_CODE_LENGTH;
        char code[SUPERUSER_CODE_LENGTH] = {};
        std::size_t encrypted_length = 0;
        bool encrypted = RandomSymbols(code, length, SALT_ALPHABET, 63);
        if (encrypted) {
            challenge.Start(std::string(code, length));
            // The program's primary key, read where the package checks read
            // it (empty, and the encryption fails, when the key setting names
            // no usable key).
            const std::vector<std::uint8_t> key = CChallengeKey::Load();
            encrypted = m_public_key.Encrypt(&m_crypto->drbg, key.data(), key.size(),
                                             reinterpret_cast<const std::uint8_t*>(code), length,
                                             challenge.m_encrypted.data(), encrypted_length);
        }
        if (!encrypted) {
            VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Error, "[Security] SuperUser encryption failed");
            return STATUS_UNKNOWN_FAULT;
        }
        const std::size_t needed = 4 * ((encrypted_length + 2) / 3) + 1;
        std::size_t text_length = 0;
        if (needed > BASE64_LIMIT ||
            mbedtls_base64_encode(reinterpret_cast<unsigned char*>(challenge.m_base64.data()),
                                  challenge.m_base64.size(), &text_length, challenge.m_encrypted.data(),
                                  encrypted_length) != 0) {
            VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Error, "mbedtls_base64_encode returned [%d]", BASE64_BUFFER_TOO_SMALL);
            VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Error, "[Security] SuperUser ToBase64 failed");
            return STATUS_UNKNOWN_FAULT;
        }
        challenge.m_base64[text_length] = '\0';
        reply.Write(challenge.m_base64.data());
        return STATUS_SUCCESS;
    }

    if (!challenge.IsRunning()) {
        challenge.Expire();
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: User [%s] asked for %s role without challenge state",
                user, role_text);
    } else if (SameText(answer, challenge.m_code)) {
        challenge.Expire();
        ClearWrongAnswers();
        SetRole(superuser ? ROLE_SUPERUSER : ROLE_PRODUCTION);
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: User [%s] assumed %s role", user, role_text);
    } else {
        ++challenge.m_failures;
        VRX_LOG(DRIVE_USER_MANAGER_LOG_PATH, Log::Thread, Log::Info, "Security: User [%s] failed [%d] times to assume %s role", user,
                static_cast<int>(challenge.m_failures), role_text);
        CountWrongAnswer();
        if (challenge.m_failures >= MAX_CHALLENGE_FAILURES) {
            SetRole(m_base_role_level);
            challenge.Expire();
        }
    }
    NotifyRoles();
    return STATUS_SUCCESS;
}

}  // namespace UserMgmt
