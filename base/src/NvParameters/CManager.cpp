#include "CManager.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CActionCommand.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CErrorNotifier.h"
#include "CFlashDriver.h"
#include "CInfoCommand.h"
#include "CmdHndlDataTypes.h"
#include "CLoad.h"
#include "CReadWriteCommand.h"
#include "CReset.h"
#include "CSave.h"
#include "CStringCharBuf.h"
#include "CTcpIp.h"
#include "IpAddressCommand.h"
#include "CWriteOnlyCommand.h"
#include "IDirectory.h"
#include "IDirectoryFactory.h"
#include "IKeywordTable.h"
#include "KeywordListing.h"
#include "Log.h"
#include "NvParameterActivity.h"
#include "SecretWords.h"
#include "SteadyClock.h"
#include "Tessaform/TfModelListCommands.h"
#include "Utilities.h"

namespace NvParameters {

namespace {

constexpr const char* MANAGER_LOG_PATH = "base/src/NvParameters/CManager";
constexpr EStatus STATUS_FILE_ABSENT = CmdStatus::DataNotFound;
constexpr std::uint8_t SAVE_TIMEOUT_SECONDS = 10;
constexpr std::uint8_t LOAD_TIMEOUT_SECONDS = 60;
constexpr std::uint16_t VERSION_TEXT_LIMIT = 3;

// Keywords the listing prints in its own places.
constexpr std::uint16_t IP_LISTING_ORDER[] = {CTcpIp::ID_MODE, IpAddressCommandAddress::ID, IpSubnetCommand::ID,
                                             IpGatewayCommand::ID};

constexpr const char* IP_BLOCK = "#\r\n# IP parameters are added to comments for special treatment.\r\n"
                                 "# Service Port Configuration\r\n";
constexpr const char* DIAGNOSTIC_BLOCK = "#\r\n# Lines below are for diagnostic purposes\r\n";
constexpr const char* DIAGNOSTIC_PATTERNS[] = {"AXIS#.MOTOR.SERIALNUM", "FB#.IDENTIFIED"};
constexpr const char* MEMORY_VERSION_PATTERN = "FB#.MEMVER";
constexpr std::uint32_t TEXT_CHUNK = 1024;

bool IsIpKeyword(std::uint16_t id)
{
    return id == IpAddressCommandAddress::ID || id == IpGatewayCommand::ID || id == CTcpIp::ID_MODE ||
           id == IpSubnetCommand::ID;
}

std::uint32_t ElapsedMs(std::uint64_t start_ns)
{
    return static_cast<std::uint32_t>((GetSteadyClockNs64() - start_ns) / 1000000U);
}

// The program's start refuses a setting that is not a number; the default
// stands only for an unset one.
std::uint32_t ClearWordSetting()
{
    return NumberSetting(CManager::CLEAR_WORD_SETTING, CManager::DEFAULT_CLEAR_WORD)
        .value_or(CManager::DEFAULT_CLEAR_WORD);
}

// Every available instance of an instanced keyword, instance 1 upwards.
template <typename F>
void ForEachInstance(CCommandList& list, const char* pattern, F&& function)
{
    for (std::uint16_t instance = 1;; ++instance) {
        const CExpected<CCommand*> found = list.FindInstance(pattern, instance);
        if (!found.HasValue()) {
            return;
        }
        CCommand* command = found.Value();
        if (command->IsAvailable()) {
            function(*command);
        }
    }
}

}  // namespace

CManager::CManager(CCommandList& list, IKeywordTable& keywords, CFlashDriver* flash)
    : m_list(list), m_keywords(keywords), m_flash(flash), m_clear_word(ClearWordSetting())
{
}

void CManager::SetError(std::uint32_t bits)
{
    if (m_report_errors) {
        m_error_word |= bits;
    }
}

void CManager::RegisterCommands(CCommandList& list)
{
    using M = CManager;
    auto* save = new CActionCommandWithReponse(
        ID_NVSAVE, "DRV.NVSAVE", 1,
        std::make_shared<CSimpleActionCommandDataWithReponse<M>>(
            this, [](M* manager, CCharBuf* reply, std::uint16_t, std::uint64_t) { return manager->Save(reply); }));
    save->SetExtendedTimeout(SAVE_TIMEOUT_SECONDS);
    list.RegisterCommand(save);

    auto* load = new CActionCommandWithReponse(
        ID_NVLOAD, "DRV.NVLOAD", 1,
        std::make_shared<CSimpleActionCommandDataWithReponse<M>>(
            this, [](M* manager, CCharBuf* reply, std::uint16_t, std::uint64_t value) {
                const bool report = manager->m_report_errors;
                manager->m_report_errors = false;
                const EStatus status = manager->LoadAndNotify(reply, value != 0);
                manager->m_report_errors = report;
                return status;
            }),
        true);
    load->SetExtendedTimeout(LOAD_TIMEOUT_SECONDS);
    list.RegisterCommand(load);

    auto* reset = new CActionCommandWithReponse(
        ID_RSTVAR, "DRV.RSTVAR", 1,
        std::make_shared<CSimpleActionCommandDataWithReponse<M>>(
            this, [](M* manager, CCharBuf* reply, std::uint16_t, std::uint64_t) {
                // A reset must not unhide the keywords it writes.
                const CLoadRunning running;
                const bool report = manager->m_report_errors;
                manager->m_report_errors = false;
                const EStatus status = manager->Reset(reply);
                manager->m_report_errors = report;
                return status;
            }));
    reset->SetExtendedTimeout(LOAD_TIMEOUT_SECONDS);
    list.RegisterCommand(reset);

    // The limits take every value, so that a limit query does not give the
    // guard away; Clear refuses every value but the guard, which a log shows
    // masked.
    auto* clear = MakeSingleInstanceCommand<CWriteOnlyCommand<std::uint32_t>>(
        ID_NVCLEAR, "DRV.NVCLEAR", 0, 0, 0,
        std::make_shared<CSetCmdDataReturnEStatus<M, std::uint32_t>>(
            this, [](M* manager, std::uint32_t value) { return manager->Clear(value); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 0xFFFFFFFFU));
    clear->SetSecretWords(SecretWords::From(0));
    list.RegisterCommand(clear);

    list.RegisterCommand(MakeCommand<CInfoCommand<M>>(ID_NVDUMP, "DRV.NVDUMP", this, &M::DumpParameters));
    list.RegisterCommand(MakeCommand<CInfoCommand<M>>(ID_NVLIST, "DRV.NVLIST", this,
                                                       [](M* manager, CCharBuf& buffer) { return manager->ListParameters(buffer); }));

    list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<const char*>>(
        ID_NVVER, "DRV.NVVER", NV_VERSION, 0, 0, FieldbusDataType::Info,
        std::make_shared<CGetCmdDataReturnType<M, const char*>>(this, [](M*) { return NV_VERSION; }),
        std::make_shared<CSetCmdDataReturnEStatus<M, const char*>>(
            this, [](M* manager, const char* text) { return manager->CheckVersion(text); }),
        std::make_shared<CCommandLimitsCharData<>>(VERSION_TEXT_LIMIT)));
}

EStatus CManager::CheckVersion(const char* text)
{
    if (text == nullptr || std::strncmp(text, NV_VERSION, VERSION_TEXT_LIMIT) != 0) {
        SetError(ERROR_RESTORE);
        return CmdStatus::NvIncompatible;
    }
    return STATUS_SUCCESS;
}

EStatus CManager::LoadAndNotify(CCharBuf* reply, bool restricted)
{
    const std::uint64_t start = GetSteadyClockNs64();
    Notify(LoadStarted);
    EStatus status = STATUS_SUCCESS;
    {
        const CLoadRunning running;
        status = Load(reply, restricted);
    }
    Notify(LoadFinished);
    if (status != STATUS_SUCCESS && status != CmdStatus::AxisEnabled) {
        status = CmdStatus::NvError;
    }
    m_load_time_ms = ElapsedMs(start);
    return status;
}

EStatus CManager::Load(CCharBuf* reply, bool restricted) { return LoadFiles(reply, restricted, Reset(reply)); }

EStatus CManager::LoadFiles(CCharBuf* reply, bool restricted, EStatus status)
{
    std::unique_ptr<IDirectory> directory = m_flash != nullptr ? IDirectoryFactory::CreateDirectory(*m_flash) : nullptr;
    if (!directory) {
        VRX_LOG(MANAGER_LOG_PATH, Log::Thread, Log::Error, "Nv parameter load cannot access the directory");
        SetError(ERROR_DIRECTORY);
        return CmdStatus::UnknownFault;
    }
    EStatus exists = directory->Exists(USER_FILE);
    if (exists == STATUS_FILE_ABSENT) {
        return status;
    }
    if (exists != STATUS_SUCCESS) {
        VRX_LOG(MANAGER_LOG_PATH, Log::Thread, Log::Error, "Directory memory cannot be allocated");
        SetError(ERROR_DIRECTORY);
        return CmdStatus::UnknownFault;
    }
    CLoad load(m_list, m_keywords, *m_flash, restricted ? CLoad::RESTRICTED_ATTRIBUTES : CLoad::ALL_ATTRIBUTES, reply);
    load.SetObserver([this](ErrorNotification::Value) { SetError(ERROR_RESTORE); });
    const EStatus user = load.Load(USER_FILE, false);
    EStatus result = user;
    exists = directory->Exists(LARGE_FILE);
    if (exists == STATUS_SUCCESS) {
        const EStatus large = load.Load(LARGE_FILE, true);
        result = user != STATUS_SUCCESS ? user : large;
    } else if (exists != STATUS_FILE_ABSENT) {
        VRX_LOG(MANAGER_LOG_PATH, Log::Thread, Log::Error, "Directory memory cannot be allocated");
        SetError(ERROR_DIRECTORY);
        return CmdStatus::UnknownFault;
    }
    if (result != STATUS_SUCCESS) {
        SetError(ERROR_RESTORE);
        if (status == STATUS_SUCCESS) {
            status = result;
        }
    }
    Notify(FilesRead);
    return status;
}

EStatus CManager::Reset(CCharBuf* reply) { return ResetListed(reply, nullptr, nullptr); }

std::vector<CReset::SResettable> CManager::CollectResettable()
{
    return CReset(m_list, m_keywords, nullptr).CollectResettable();
}

EStatus CManager::ResetListed(CCharBuf* reply, const std::vector<CReset::SResettable>* keywords,
                              CReset::ResetTest needed)
{
    const std::uint64_t start = GetSteadyClockNs64();
    Notify(ResetStarted);
    VRX_ASSERT_AT(static_cast<bool>(m_pre_reset_hook), MANAGER_LOG_PATH, __LINE__);
    EStatus status = m_pre_reset_hook();
    if (status == STATUS_SUCCESS) {
        CReset reset(m_list, m_keywords, reply);
        reset.SetObserver([this](ErrorNotification::Value) { SetError(ERROR_RESET); });
        const EStatus result =
            keywords != nullptr ? reset.ResetListed(*keywords, needed) : reset.ResetAll();
        status = result != STATUS_SUCCESS ? CmdStatus::NvError : STATUS_SUCCESS;
        Notify(ResetFinished);
    }
    m_reset_time_ms = ElapsedMs(start);
    return status;
}

EStatus CManager::Save(CCharBuf* reply)
{
    const std::uint64_t start = GetSteadyClockNs64();
    EStatus status = CmdStatus::UnknownFault;
    if (m_flash != nullptr) {
        CSave save(m_keywords, m_list, *m_flash, reply);
        status = save.Save(USER_FILE, false);
        if (status == STATUS_SUCCESS) {
            status = save.Save(LARGE_FILE, true);
        }
    }
    if (status != STATUS_SUCCESS) {
        VRX_LOG(MANAGER_LOG_PATH, Log::Thread, Log::Warning, "Failing status was %d", static_cast<int>(status));
        status = CmdStatus::NvError;
    }
    m_save_time_ms = ElapsedMs(start);
    Notify(SaveFinished);
    return status;
}

EStatus CManager::Clear(std::uint32_t guard)
{
    if (guard != m_clear_word) {
        return CmdStatus::WrongPassword;
    }
    const std::uint64_t start = GetSteadyClockNs64();
    std::unique_ptr<IDirectory> directory = m_flash != nullptr ? IDirectoryFactory::CreateDirectory(*m_flash) : nullptr;
    if (!directory) {
        VRX_LOG(MANAGER_LOG_PATH, Log::Thread, Log::Error, "Nv parameter clear cannot access the directory");
        return CmdStatus::UnknownFault;
    }
    for (const char* name : {USER_FILE, LARGE_FILE}) {
        const EStatus exists = directory->Exists(name);
        if (exists == STATUS_FILE_ABSENT) {
            continue;
        }
        if (exists != STATUS_SUCCESS) {
            VRX_LOG(MANAGER_LOG_PATH, Log::Thread, Log::Error, "Fail to check if %s exist", name);
            return exists;
        }
        const EStatus deleted = directory->Delete(name);
        if (deleted != STATUS_SUCCESS) {
            VRX_LOG(MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to delete the %s file", name);
            return deleted;
        }
    }
    m_clear_time_ms = ElapsedMs(start);
    return STATUS_SUCCESS;
}

void CManager::WriteHeader(CCharBuf& buffer) const
{
    const SSystemTexts texts = m_system_texts ? m_system_texts() : SSystemTexts{};
    buffer << "# Model: " << texts.model << "\r\n";
    buffer << "# FW Version: " << texts.firmware_version << "\r\n";
    buffer << "# Drive Serial Number: " << texts.serial_number << "\r\n";
    buffer << "DRV.NVVER " << NV_VERSION << "\r\n";
}

EStatus CManager::ListParameters(CCharBuf& buffer, CCharBuf* reply, const char* operation)
{
    // A keyword that cannot be listed is reported and left out, so that the
    // rest of the parameters are still listed (and a saved listing is whole).
    CErrorNotifier notifier(operation, reply);
    EStatus left_out = STATUS_SUCCESS;
    auto report = [&](EStatus status, const char* name) {
        if (status != STATUS_SUCCESS) {
            notifier.ReportStatus(status, name, nullptr, DataType::None);
            left_out = status;
        }
    };
    auto list = [&](CCommand& command, const char* name, const char* prefix) {
        if (command.HasListedValue()) {
            report(WriteKeywordListing(command, name, buffer, prefix), name);
        }
    };
    WriteHeader(buffer);
    const std::vector<IKeywordTable::SKeywordEntry>& table = m_keywords.GetKeywordTable();
    for (const bool large : {false, true}) {
        for (std::int32_t group = 0; group < CSave::GROUP_COUNT; ++group) {
            for (const IKeywordTable::SKeywordEntry& entry : table) {
                if (entry.hidden || IsIpKeyword(entry.id)) {
                    continue;
                }
                CCommand* command = m_list.GetCommandInstance(entry.id, entry.instance);
                if (command == nullptr || !command->IsNvCandidate() || command->GetNvOrder() != group ||
                    ((command->GetFlags() & ATT_NV_LAST) != 0) != large) {
                    continue;
                }
                list(*command, entry.name.c_str(), "");
            }
        }
    }
    buffer << IP_BLOCK;
    for (const std::uint16_t id : IP_LISTING_ORDER) {
        const CExpected<CCommand*> command = m_list.GetCommand(id, 1);
        if (command.HasValue()) {
            list(*command.Value(), command.Value()->GetName(), "#");
        }
    }
    buffer << DIAGNOSTIC_BLOCK;
    for (const IKeywordTable::SKeywordEntry& entry : table) {
        if (entry.hidden) {
            continue;
        }
        CCommand* command = m_list.GetCommandInstance(entry.id, entry.instance);
        // A locked auto-set keyword that stays saved was listed above.
        if (command == nullptr || (command->GetFlags() & ATT_READONLY) == 0 || !command->IsAutoSet() ||
            command->IsNvCandidate()) {
            continue;
        }
        list(*command, entry.name.c_str(), "#");
    }
    for (const char* pattern : DIAGNOSTIC_PATTERNS) {
        ForEachInstance(m_list, pattern, [&](CCommand& command) { list(command, command.GetName(), "#"); });
    }
    ForEachInstance(m_list, MEMORY_VERSION_PATTERN, [&](CCommand& command) {
        CStringCharBuf text(TEXT_CHUNK);
        const EStatus printed = command.PrintInfo(&text);
        if (printed == STATUS_SUCCESS) {
            text.OnFull();
            buffer << "#" << command.GetName() << " " << text.GetCollected() << "\r\n";
        }
        report(printed, command.GetName());
    });
    const CExpected<CCommand*> model_info = m_list.FindCommand(Tessaform::TfModelInfoCommand::NAME);
    if (model_info.HasValue() && model_info.Value()->IsAvailable()) {
        // Each line of the model information as a comment, so that a saved
        // listing loads again.
        CStringCharBuf text(TEXT_CHUNK);
        const EStatus printed = model_info.Value()->PrintInfo(&text);
        if (printed == STATUS_SUCCESS) {
            text.OnFull();
            const std::string& lines = text.GetCollected();
            for (std::size_t start = 0; start < lines.size();) {
                std::size_t end = lines.find("\r\n", start);
                if (end == std::string::npos) {
                    end = lines.size();
                }
                buffer << "# " << lines.substr(start, end - start).c_str() << "\r\n";
                start = end + 2;
            }
        }
        report(printed, model_info.Value()->GetName());
    }
    buffer.OnFull();
    return left_out;
}

EStatus CManager::DumpParameters(CCharBuf& buffer)
{
    WriteHeader(buffer);
    if (m_flash == nullptr) {
        return CmdStatus::UnknownFault;
    }
    CLoad dump(m_list, m_keywords, *m_flash, CLoad::ALL_ATTRIBUTES, &buffer, &buffer);
    EStatus status = dump.Dump(USER_FILE, false);
    if (status == STATUS_SUCCESS) {
        status = dump.Dump(LARGE_FILE, true);
    }
    return status;
}

}  // namespace NvParameters
