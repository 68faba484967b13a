#include "SDCardManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "Bin2IntelHex.h"
#include "CActionCommand.h"
#include "CActionCommandData.h"
#include "CCharBuf.h"
#include "CCrc32.h"
#include "CFlashDriver.h"
#include "CI00Decoder.h"
#include "CImageLoader.h"
#include "CStatusMessage.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "CCommandHandler.h"
#include "CCommandLimits.h"
#include "CDebugVariable.h"
#include "CFileParserBuffer.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CManager.h"
#include "CSave.h"
#include "CProcessor.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSDCharBuf.h"
#include "CService.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"
#include "CTcpIp.h"
#include "FormatElapsedTime.h"
#include "Log.h"
#include "MfsUtility.h"
#include "ModelCodes.h"
#include "SDDir.h"
#include "SteadyClock.h"
#include "CControlFactoryParams.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t EXTENDED_TIMEOUT_S = 10;
constexpr const char* RECURSIVE_OPTION = "-r";
constexpr const char* DRIVE_OPTION = "-d";
constexpr const char* MODEL_LINE = "\r\nFirmware model";
constexpr const char* FIRMWARE_LINES = "\r\nFirmware\r\nVersion";
constexpr const char* VERSION_MARK = "M_";
constexpr const char* LINE_END = "\r\n";
// The ninth character of a model string is its fieldbus letter.
constexpr std::size_t FIELDBUS_LETTER_INDEX = 8;

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

void MarkKeyword(CCommand* command, bool unlisted, bool in_use)
{
    if (unlisted) {
        command->AddFlags(ATT_NOLIST);
    }
    command->SetExtendedTimeout(EXTENDED_TIMEOUT_S);
    if (in_use) {
        command->SetInUseCallback([] { return true; });
    }
}

}  // namespace

const EnumDescription SDCardManager::STATUS_DESCRIPTION{
    "SD Status",
    {
        {Ready, "Ready"},
        {ReadOnly, "Read-Only"},
        {NotInserted, "Not Inserted"},
    }};

class SDCardManager::CDownloadAllowed : public CCommandHandlerBase::DownloadAllowed
{
public:
    explicit CDownloadAllowed(SDCardManager& manager) : m_manager(manager) {}
    bool Check() override { return !m_manager.m_backup.progress && !m_manager.m_load_fw_progress; }

private:
    SDCardManager& m_manager;
};

SDCardManager::SDCardManager(NvParameters::CManager& nv_manager, CService& service, CTcpIp& tcp_ip,
                             CSystemInfo& system_info, std::uint64_t time_offset_ns, fs::path root)
    : m_nv_manager(nv_manager),
      m_service(service),
      m_tcp_ip(tcp_ip),
      m_system_info(system_info),
      m_card(std::move(root)),
      m_time_offset_ns(time_offset_ns)
{
    CDebugVariable::Register("SDCardManager", "m_log_saving", &m_log_saving, CDebugVariable::TYPE_U8);
    (void)BuildFirmwareModel(m_system_info.GetShortModelNumber(), m_firmware_model);
    // No load is in progress while the drive is built: a copy that an earlier
    // run left behind would only refuse every SD.LOADFW.START of this one.
    (void)MfsUtility::Remove(FW_SD_UPDATE_FILE);
}

SDCardManager::~SDCardManager()
{
    (void)CloseLogFile();
}

void SDCardManager::Add(CCommandHandlerBase& handler)
{
    handler.AddDownloadAllowed(std::make_unique<CDownloadAllowed>(*this));
}

const char* SDCardManager::GetDriveName() const
{
    return m_tcp_ip.GetDriveName();
}

// ---------------------------------------------------------------- keywords

void SDCardManager::RegisterCommands(CCommandList& list)
{
    // A drive in a central power supply's line-up has no SD card.
    if (m_system_info.GetControlFactoryParams().GetBoardType() ==
        CControlFactoryParams::BOARD_TYPE_LINE_UP) {
        return;
    }
    using M = SDCardManager;
    using InfoArgs = CInfoCommandWithArguments<M>;
    using Print = EStatus (M::*)(CCharBuf&, std::uint16_t, const char* const*);
    auto info = [&](std::uint16_t id, const char* name, Print print, std::uint8_t least, std::uint8_t most) {
        auto* command = new InfoArgs(
            id, name, this,
            [print](M* m, CCharBuf& reply, std::uint16_t count, const char* const* arguments) {
                return (m->*print)(reply, count, arguments);
            },
            least, most);
        MarkKeyword(command, true, true);
        list.RegisterCommand(command);
    };
    auto action = [&](std::uint16_t id, const char* name, EStatus (M::*run)(), bool marked) {
        auto data = std::make_shared<CSimpleActionCommandData<M>>(this, [run](M* m) { return (m->*run)(); });
        CActionCommand* command = name != nullptr ? CActionCommand::MakeSingleInstance(id, name, 0, data)
                                                  : CActionCommand::MakeAlt(id, 1, 0, data);
        if (marked) {
            MarkKeyword(command, true, true);
        }
        list.RegisterCommand(command);
    };
    auto with_arguments = [&](std::uint16_t id, EStatus (M::*run)(ObjectData::Info&)) {
        list.RegisterCommand(new CActionCommandWithArgRequest(
            id, 0,
            std::make_shared<CSimpleActionCommandDataWithArgReference<M, ObjectData::Info>>(
                this, [run](M* m, ObjectData::Info& arguments) { return (m->*run)(arguments); })));
    };
    auto drive_names = [&](std::uint16_t id, EStatus (M::*get)(ObjectData::Info&)) {
        list.RegisterCommand(CReadOnlyCommand<ObjectData::Info>::Make(
            id, nullptr, 0, 0, 0,
            std::make_shared<CGetCmdDataReturnStatusWithArgReference<M, ObjectData::Info>>(
                this, [get](M* m, ObjectData::Info& names) { return (m->*get)(names); })));
    };
    auto read_only = [&](auto* command) {
        command->AddFlags(ATT_NOLIST);
        list.RegisterCommand(command);
    };

    auto* save_parameters = new CActionCommandWithReponse(
        ID_SAVEPARAM, "SD.SAVEPARAM", 1,
        std::make_shared<CSimpleActionCommandDataWithReponse<M>>(
            this, [](M* m, CCharBuf* reply, std::uint16_t, std::uint64_t) { return m->SaveParams(reply); }));
    MarkKeyword(save_parameters, true, true);
    list.RegisterCommand(save_parameters);
    action(ID_LOADPARAM, "SD.LOADPARAM", &M::LoadOwnParams, true);
    with_arguments(ID_LOADPARAMS_WITH_ARGUMENTS, &M::LoadParams);
    info(ID_LIST, "SD.LIST", &M::List, 0, 1);
    info(ID_READFILE, "SD.READFILE", &M::ReadFile, 1, 1);
    info(ID_DELETEFILE, "SD.DELETEFILE", &M::DeleteFile, 1, 1);
    info(ID_DELETEDIR, "SD.DELETEDIR", &M::DeleteDirectory, 1, 2);

    auto* log_enable = CReadWriteCommand<bool>::MakeSingleInstance(
        ID_LOGEN, "SD.LOGEN", false, ATT_NV, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<bool>>(&m_log_enable),
        std::make_shared<CSetCmdDataReturnEStatus<M, bool>>(this, [](M* m, bool on) { return m->SetLogEnable(on); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true));
    MarkKeyword(log_enable, false, true);
    list.RegisterCommand(log_enable);

    auto* status = CReadOnlyCommand<Status>::Make(
        ID_STATUS, "SD.STATUS", 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<M, Status>>(this, [](M* m) { return m->GetStatus(); }));
    status->SetEnumDescriptions(&STATUS_DESCRIPTION);
    status->SetExtendedTimeout(EXTENDED_TIMEOUT_S);
    list.RegisterCommand(status);

    info(ID_INFO, "SD.INFO", &M::Info, 0, 0);
    info(ID_BACKUP_START, "SD.BACKUP.START", &M::BackupStart, 0, 1);
    read_only(CReadOnlyCommand<unsigned int>::Make(ID_BACKUP_NUMBYTES, "SD.BACKUP.NUMBYTES", 0, 0,
                                                   FieldbusDataType::Integer,
                                                   std::make_shared<CGetCmdDataDirect<unsigned int>>(&m_backup.num_bytes)));
    read_only(CReadOnlyCommand<unsigned int>::Make(
        ID_BACKUP_CURRENTBYTES, "SD.BACKUP.CURRENTBYTES", 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<unsigned int>>(&m_backup.current_bytes)));
    read_only(CReadOnlyCommand<EStatus>::Make(ID_BACKUP_STATUS, "SD.BACKUP.STATUS", 0, 0, FieldbusDataType::Integer,
                                              std::make_shared<CGetCmdDataDirect<EStatus>>(&m_backup.status)));
    read_only(CReadOnlyCommand<bool>::Make(ID_BACKUP_PROGRESS, "SD.BACKUP.PROGRESS", 0, 0, FieldbusDataType::Integer,
                                           std::make_shared<CGetCmdDataDirect<bool>>(&m_backup.progress)));
    read_only(CReadOnlyCommand<Backup::State>::Make(
        ID_BACKUP_STATE, "SD.BACKUP.STATE", 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<Backup::State>>(&m_backup.state)));
    action(ID_RUN_BACKUP, nullptr, &M::RunBackup, false);
    drive_names(ID_LOADFW_DRIVE_NAMES, &M::LoadFWGetDriveNames);
    drive_names(ID_LOADPARAMS_DRIVE_NAMES, &M::LoadParamsGetDriveNames);
    info(ID_LOADFW_START, "SD.LOADFW.START", &M::LoadFWStart, 0, 2);
    with_arguments(ID_LOADFW, &M::LoadFW);
    action(ID_LOADFW_IMAGE, nullptr, &M::LoadFWImage, false);
    read_only(CReadOnlyCommand<EStatus>::Make(ID_LOADFW_STATUS, "SD.LOADFW.STATUS", 0, 0, FieldbusDataType::Integer,
                                              std::make_shared<CGetCmdDataDirect<EStatus>>(&m_load_fw_status)));
    read_only(CReadOnlyCommand<bool>::Make(ID_LOADFW_PROGRESS, "SD.LOADFW.PROGRESS", 0, 0, FieldbusDataType::Integer,
                                           std::make_shared<CGetCmdDataDirect<bool>>(&m_load_fw_progress)));
}

// ---------------------------------------------------------------- walks

EStatus SDCardManager::DirectoryList::Visit(const std::vector<std::string>& files,
                                            const std::vector<std::string>& directories)
{
    m_reply << m_directory << ":\r\n";
    for (const std::string& file : files) {
        m_reply << "f " << file << "\r\n";
    }
    for (const std::string& directory : directories) {
        m_reply << "d " << directory << "\r\n";
    }
    m_reply << "\r\n";
    return STATUS_SUCCESS;
}

EStatus SDCardManager::DirectoryFilesDelete::Visit(const std::vector<std::string>& files,
                                                   const std::vector<std::string>& /*directories*/)
{
    for (const std::string& file : files) {
        SDFile entry(m_card, file);
        fs::path target;
        if ((m_check_only ? entry.GetRemovalPath(target) : entry.Remove()) != STATUS_SUCCESS) {
            return CmdStatus::SdFileError;
        }
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::WalkDirectory(const std::string& directory, std::vector<std::string>& queue,
                                     DirectoryOperator& visitor)
{
    SDDir dir(m_card, directory);
    if (dir.GetPathStatus() != STATUS_SUCCESS) {
        return dir.GetPathStatus();
    }
    // A symbolic link is a file to the walk, also where the walk starts: it
    // never reaches what the link points to.
    if (!dir.IsDirectory() || dir.IsSymbolicLink()) {
        return CmdStatus::NotDirectory;
    }
    std::vector<std::string> files;
    std::vector<std::string> directories;
    dir.SetListing(true);
    EStatus status = dir.List(files, directories);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    // Exactly one "/" between the directory and each name ("/" itself, or
    // any path given with a closing "/", already has it).
    const std::string prefix = !directory.empty() && directory.back() == '/' ? directory : directory + "/";
    for (std::string& file : files) {
        file = prefix + file;
    }
    for (std::string& sub : directories) {
        sub = prefix + sub;
    }
    status = visitor.Visit(files, directories);
    if (status == STATUS_SUCCESS) {
        queue.insert(queue.end(), directories.begin(), directories.end());
    }
    return status;
}

EStatus SDCardManager::List(CCharBuf& reply, std::uint16_t count, const char* const* arguments)
{
    std::vector<std::string> queue{count == 1 ? std::string(arguments[0]) : std::string("/")};
    // Refused before anything is printed.
    if (const SDDir start(m_card, queue.front()); start.GetPathStatus() != STATUS_SUCCESS) {
        return start.GetPathStatus();
    }
    DirectoryList printer(reply);
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const std::string directory = queue[i];
        printer.SetDirectory(directory);
        const EStatus status = WalkDirectory(directory, queue, printer);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::ReadFile(CCharBuf& reply, std::uint16_t /*count*/, const char* const* arguments)
{
    SDFile file(m_card, arguments[0]);
    if (file.GetPathStatus() != STATUS_SUCCESS) {
        return file.GetPathStatus();
    }
    if (file.Open(SDFile::Mode::Read) != STATUS_SUCCESS) {
        return CmdStatus::SdFileError;
    }
    std::uint32_t size = 0;
    const EStatus size_status = file.Size(size);
    if (size_status != STATUS_SUCCESS) {
        return size_status;
    }
    std::array<char, READ_CHUNK> chunk{};
    std::uint32_t total = 0;
    while (total < size) {
        std::size_t got = 0;
        if (file.Read(chunk.data(), std::min<std::size_t>(chunk.size(), size - total), got) != STATUS_SUCCESS) {
            return CmdStatus::SdFileError;
        }
        if (got == 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_SHORT_READ, file.GetPath().c_str(),
                    static_cast<int>(total), static_cast<int>(size));
            return CmdStatus::SdFileError;
        }
        reply << std::string_view(chunk.data(), got);
        total += static_cast<std::uint32_t>(got);
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::DeleteFile(CCharBuf& /*reply*/, std::uint16_t /*count*/, const char* const* arguments)
{
    SDFile file(m_card, arguments[0]);
    return file.Remove();
}

EStatus SDCardManager::DeleteDirectory(CCharBuf& reply, std::uint16_t count, const char* const* arguments)
{
    if (count == 2 && !EqualsIgnoringCase(arguments[1], RECURSIVE_OPTION)) {
        reply << TEXT_DELETEDIR_USAGE;
        return CmdStatus::WrongArgument;
    }
    SDDir start(m_card, arguments[0]);
    if (start.GetPathStatus() != STATUS_SUCCESS) {
        return start.GetPathStatus();
    }
    if (count == 1) {
        return start.Remove();
    }
    std::vector<std::string> queue;
    const auto walk = [&](DirectoryOperator& visitor) -> EStatus {
        queue.assign(1, arguments[0]);
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const std::string directory = queue[i];
            const EStatus status = WalkDirectory(directory, queue, visitor);
            if (status != STATUS_SUCCESS) {
                return status;
            }
        }
        return STATUS_SUCCESS;
    };
    // The whole tree is walked once without removing anything, so that a
    // folder or file the walk cannot reach (a path past 255 characters, a
    // folder it cannot list) refuses the delete before the first file goes.
    DirectoryFilesDelete check(m_card, true);
    DirectoryFilesDelete deleter(m_card);
    EStatus status = walk(check);
    if (status == STATUS_SUCCESS) {
        status = walk(deleter);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    // The deepest first, the start directory last. The card's root is never
    // removed: deleting from the root empties the card and answers 357.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        SDDir dir(m_card, *it);
        const EStatus removed = dir.Remove();
        if (removed != STATUS_SUCCESS) {
            return removed;
        }
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::Info(CCharBuf& reply, std::uint16_t /*count*/, const char* const* /*arguments*/)
{
    fs::path root;
    EStatus status = m_card.ToHostPath("/", root);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::error_code ec;
    const fs::space_info space = fs::space(root, ec);
    if (ec) {
        return CmdStatus::SdFileSystemError;
    }
    const std::uint64_t capacity = (space.capacity / 1024U) >> 10;
    const std::uint64_t free = (space.available / 1024U) >> 10;
    reply << "Capacity: " << capacity << " MB\r\nUsed:     " << (capacity - free) << " MB\r\nFree:     " << free
          << " MB\r\n";
    return STATUS_SUCCESS;
}

// ---------------------------------------------------------------- parameter and drive files

std::string SDCardManager::FormatDriveTime(const char* format) const
{
    const SElapsedTime t = FormatElapsedTime(m_time_offset_ns + GetSteadyClockNs64());
    char text[128];
    std::snprintf(text, sizeof(text), format, t.days, t.hours, t.minutes, t.seconds);
    return text;
}

EStatus SDCardManager::ReplaceWithTemporary(SDFile& temporary, const std::string& final_path)
{
    (void)temporary.Close();
    // One rename: the old file goes only once the new one is complete.
    return temporary.Rename(final_path);
}

EStatus SDCardManager::SaveParams(CCharBuf* reply)
{
    const EStatus status = WriteDriveInfo(false);
    return status != STATUS_SUCCESS ? status : WriteParameterFile(reply);
}

EStatus SDCardManager::WriteParameterFile(CCharBuf* reply)
{
    std::string folder;
    EStatus status = m_card.EnsureDirectory(GetDriveName(), SDCardOrganizer::ParameterFile, folder);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const std::string path = folder + "/" + PARAMETER_FILE;
    SDFile file(m_card, path + TEMPORARY_SUFFIX);
    status = file.Open(SDFile::Mode::Replace);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_write_status = STATUS_SUCCESS;
    EStatus left_out = STATUS_SUCCESS;
    {
        CSDCharBuf buffer(file, m_write_status);
        buffer << CREATION_LINE << FormatDriveTime(CREATION_TIME_FORMAT) << "\r\n";
        buffer.OnFull();
        if (m_write_status != STATUS_SUCCESS) {
            return m_write_status;
        }
        // A keyword that cannot be listed is reported and left out; the rest
        // of the file is written.
        left_out = m_nv_manager.ListParameters(buffer, reply, NvParameters::CSave::OPERATION);
    }
    if (m_write_status != STATUS_SUCCESS) {
        return m_write_status;
    }
    status = ReplaceWithTemporary(file, path);
    return status != STATUS_SUCCESS ? status : left_out;
}

EStatus SDCardManager::PrintDriveInfo(CCharBuf& buffer)
{
    CCommandList* list = m_service.GetCommandList();
    if (list == nullptr) {
        return CmdStatus::NotFound;
    }
    const CExpected<CCommand*> command = list->FindCommand(DRIVE_INFO_KEYWORD);
    if (!command.HasValue()) {
        return CmdStatus::NotFound;
    }
    return command.Value()->PrintInfo(&buffer);
}

EStatus SDCardManager::WriteDriveInfo(bool overwrite)
{
    std::string folder;
    EStatus status = m_card.EnsureDirectory(GetDriveName(), SDCardOrganizer::DriveInfoFile, folder);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const std::string path = folder + "/" + DRIVE_INFO_FILE;
    if (SDFile(m_card, path).Exists() && !overwrite) {
        return STATUS_SUCCESS;
    }
    SDFile file(m_card, path + TEMPORARY_SUFFIX);
    status = file.Open(SDFile::Mode::Replace);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_write_status = STATUS_SUCCESS;
    {
        CSDCharBuf buffer(file, m_write_status);
        status = PrintDriveInfo(buffer);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        buffer.OnFull();
    }
    if (m_write_status != STATUS_SUCCESS) {
        return m_write_status;
    }
    return ReplaceWithTemporary(file, path);
}

EStatus SDCardManager::ReadWholeFile(const std::string& path, std::vector<char>& bytes, EStatus short_read_status)
{
    SDFile file(m_card, path);
    if (file.Open(SDFile::Mode::Read) != STATUS_SUCCESS) {
        return CmdStatus::SdFileError;
    }
    std::uint32_t size = 0;
    if (file.Size(size) != STATUS_SUCCESS || size > MAX_TEXT_FILE_SIZE) {
        return CmdStatus::SdFileError;
    }
    bytes.assign(size, '\0');
    std::uint32_t total = 0;
    while (total < size) {
        std::size_t got = 0;
        if (file.Read(bytes.data() + total, size - total, got) != STATUS_SUCCESS) {
            return CmdStatus::SdFileError;
        }
        if (got == 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_SHORT_READ, path.c_str(), static_cast<int>(total),
                    static_cast<int>(size));
            return short_read_status;
        }
        total += static_cast<std::uint32_t>(got);
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::ResolveFromDriveInfo(const std::string& folder, std::uint8_t kind, std::string& path)
{
    if (kind != SDCardOrganizer::FirmwareFile && kind != SDCardOrganizer::ParameterFile) {
        return CmdStatus::WrongArgument;
    }
    const std::string info_path = folder + "/" + DRIVE_INFO_FILE;
    if (!SDFile(m_card, info_path).Exists()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "%s file not found", info_path.c_str());
        return CmdStatus::SdFileNotFound;
    }
    std::vector<char> bytes;
    EStatus status = ReadWholeFile(info_path, bytes, CmdStatus::SdReadError);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const std::string_view text(bytes.data(), bytes.size());

    const std::size_t model_line = text.find(MODEL_LINE);
    if (model_line == std::string_view::npos) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "DrvInfo does not contain Firmware Model line");
        return CmdStatus::DriveInfoCorrupted;
    }
    const std::size_t model_start = text.find(ModelCodes::kFamily[0], model_line + std::strlen(MODEL_LINE));
    const std::size_t model_end =
        model_start == std::string_view::npos ? std::string_view::npos : text.find(LINE_END, model_start);
    if (model_end == std::string_view::npos) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Malformed Firmware Model line");
        return CmdStatus::DriveInfoCorrupted;
    }
    const std::string_view model_value = text.substr(model_start, model_end - model_start);
    const std::string_view drive_model = m_system_info.GetShortModelNumber();
    if (drive_model.substr(0, model_value.size()) != model_value || drive_model.size() < model_value.size()) {
        return CmdStatus::ModelMismatch;
    }
    const std::size_t firmware = text.find(FIRMWARE_LINES, model_end);
    if (firmware == std::string_view::npos) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "DrvInfo does not contain Firmware line");
        return CmdStatus::DriveInfoCorrupted;
    }
    const std::size_t mark = text.find(VERSION_MARK, firmware + std::strlen(FIRMWARE_LINES));
    const std::size_t version_end =
        mark == std::string_view::npos ? std::string_view::npos : text.find(LINE_END, mark);
    if (version_end == std::string_view::npos) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "DrvInfo has malformed Firmware Version line");
        return CmdStatus::FwVersionUnreadable;
    }
    const std::size_t version_start = mark + std::strlen(VERSION_MARK);
    const std::string version(text.substr(version_start, version_end - version_start));

    if (kind == SDCardOrganizer::FirmwareFile) {
        std::string firmware_folder;
        if (m_card.FindDirectory("", SDCardOrganizer::FirmwareFile, firmware_folder) != STATUS_SUCCESS) {
            return CmdStatus::NoImage;
        }
        path = firmware_folder + "/" + m_firmware_model + "-" + version + FIRMWARE_SUFFIX;
    } else {
        path = folder + "/" + PARAMETER_FILE;
    }
    if (!SDFile(m_card, path).Exists()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Artifact [%s] from drv_info.txt in [%s] does not exist!",
                path.c_str(), folder.c_str());
        return CmdStatus::NoImage;
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::LoadOwnParams()
{
    const char* texts[] = {DRIVE_OPTION, GetDriveName()};
    ObjectData::Info arguments{2, texts};
    return LoadParams(arguments);
}

EStatus SDCardManager::LoadParams(ObjectData::Info& arguments)
{
    if (arguments.count != 2 || arguments.texts == nullptr || arguments.texts[0] == nullptr ||
        arguments.texts[1] == nullptr || std::strcmp(arguments.texts[0], DRIVE_OPTION) != 0) {
        return CmdStatus::WrongArgument;
    }
    // A parameter file that names SD.LOADPARAM would start itself again.
    if (m_loading_params) {
        return CmdStatus::ProcessActive;
    }
    std::string folder;
    EStatus status = m_card.FindDirectory(arguments.texts[1], SDCardOrganizer::ParameterFile, folder);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::string path;
    status = ResolveFromDriveInfo(folder, SDCardOrganizer::ParameterFile, path);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    NvParameters::CFileParserBuffer parser;
    status = ReadWholeFile(path, parser.Data(), CmdStatus::SdFileError);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = parser.CheckHeader();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_loading_params = true;
    // Every line that can be applied is; each failing line is logged and the
    // first failure is the answer.
    NvParameters::CProcessor processor(m_service);
    processor.SetFailureObserver([](EStatus failed, const std::string& line) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_LOAD_FAILED, static_cast<int>(failed), line.c_str());
    });
    status = processor.Process(parser);
    m_loading_params = false;
    return status;
}

EStatus SDCardManager::GetDriveNames(std::uint8_t kind, const char* function, ObjectData::Info& names)
{
    std::vector<std::string> folders;
    EStatus status = m_card.GetDriveFolders(folders);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "%s: Can't get drivenames: %d", function,
                static_cast<int>(status));
        return status;
    }
    std::vector<std::string> usable;
    for (const std::string& folder : folders) {
        std::string path;
        if (ResolveFromDriveInfo(folder, kind, path) == STATUS_SUCCESS) {
            usable.push_back(folder);
        }
    }
    if (usable.empty()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "%s: Can't filter drivenames: %d", function,
                static_cast<int>(CmdStatus::SdFileNotFound));
        return CmdStatus::SdFileNotFound;
    }
    status = ExtractDriveNames(usable, names);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "%s: Can't extract drivenames: %d", function,
                static_cast<int>(status));
    }
    return status;
}

EStatus SDCardManager::LoadFWGetDriveNames(ObjectData::Info& names)
{
    return GetDriveNames(SDCardOrganizer::FirmwareFile, "SDCardManager::LoadFWGetDriveNames", names);
}

EStatus SDCardManager::LoadParamsGetDriveNames(ObjectData::Info& names)
{
    return GetDriveNames(SDCardOrganizer::ParameterFile, "SDCardManager::LoadParamsGetDriveNames", names);
}

EStatus SDCardManager::ExtractDriveNames(const std::vector<std::string>& folders, ObjectData::Info& names)
{
    if (folders.empty()) {
        return CmdStatus::NoImage;
    }
    const std::string own = GetDriveName();
    std::vector<std::string> result;
    bool own_found = false;
    for (const std::string& folder : folders) {
        const std::size_t slash = folder.rfind('/');
        std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
        if (!own_found && name == own) {
            own_found = true;
            result.insert(result.begin(), std::move(name));
        } else {
            result.push_back(std::move(name));
        }
    }
    m_drive_names = std::move(result);
    m_drive_name_texts.clear();
    for (const std::string& name : m_drive_names) {
        m_drive_name_texts.push_back(name.c_str());
    }
    names.count = static_cast<std::uint16_t>(m_drive_name_texts.size());
    names.texts = m_drive_name_texts.data();
    return STATUS_SUCCESS;
}

// ---------------------------------------------------------------- firmware model name

EStatus SDCardManager::BuildFirmwareModel(const char* model, std::string& name)
{
    name = FIRMWARE_MODEL_START;
    if (model == nullptr || std::strlen(model) <= FIELDBUS_LETTER_INDEX) {
        return CmdStatus::UnknownFault;
    }
    const char letter = model[FIELDBUS_LETTER_INDEX];
    for (const ModelCodes::FamilyTag& tag : ModelCodes::kFirmwareFamilyTags) {
        if (tag.fieldbus == letter) {
            name = std::string(FIRMWARE_MODEL_START) + tag.tag + FIRMWARE_MODEL_END;
            return STATUS_SUCCESS;
        }
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_UNKNOWN_MODEL, model);
    return CmdStatus::UnknownFault;
}

EStatus SDCardManager::MatchFirmwareName(const std::string& firmware_model, const char* name)
{
    if (name == nullptr) {
        return CmdStatus::UnknownFault;
    }
    const std::string_view text(name);
    const std::size_t suffix = text.rfind(FIRMWARE_SUFFIX);
    const bool starts = text.substr(0, firmware_model.size()) == firmware_model;
    const bool ends = suffix != std::string_view::npos && suffix + std::strlen(FIRMWARE_SUFFIX) == text.size();
    return starts && ends ? STATUS_SUCCESS : CmdStatus::UnknownFault;
}

EStatus SDCardManager::CheckFirmwareName(const char* name) const
{
    return MatchFirmwareName(m_firmware_model, name);
}

// ---------------------------------------------------------------- backup and firmware load

EStatus SDCardManager::BackupStart(CCharBuf& reply, std::uint16_t count, const char* const* arguments)
{
    if (count == 1) {
        if (std::strcmp(arguments[0], "-n") != 0) {
            reply << TEXT_BACKUP_USAGE;
            return CmdStatus::WrongArgument;
        }
        m_backup.overwrite = false;
    } else {
        m_backup.overwrite = true;
    }
    return RunBackup();
}

EStatus SDCardManager::RunBackup()
{
    Backup& backup = m_backup;
    EStatus status = backup.Open();
    if (status == STATUS_SUCCESS) {
        status = backup.WriteContents();
    }
    if (status == STATUS_SUCCESS) {
        status = backup.Finish();
    }
    backup.status = status;
    if (status != STATUS_SUCCESS) {
        backup.DiscardFile();
    }
    if (status == STATUS_SUCCESS) {
        status = WriteParameterFile(nullptr);
        backup.status = status;
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Failed to save parameters: %s", CStatusMessage::GetText(status));
        }
    }
    if (status == STATUS_SUCCESS) {
        status = WriteDriveInfo(true);
        backup.status = status;
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Failed to drive info: %s", CStatusMessage::GetText(status));
        }
    }
    if (status == STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "Backup complete.");
    }
    backup.Reset();
    return status;
}

void SDCardManager::Backup::Reset()
{
    overwrite = true;
    keep_file = false;
    progress = false;
    artifact_line.clear();
    error_text.clear();
    image_name.clear();
    meta.reset();
    meta_size = 0;
    read_offset = 0;
    if (file) {
        file->AttachCrc(nullptr);
        (void)file->Close();
        file.reset();
    }
    crc.reset();
}

void SDCardManager::Backup::SetError(const std::string& message, EStatus code)
{
    error_text = "In state: " + std::to_string(static_cast<int>(state)) + "IT: " + artifact_line + ", " + message +
                 " Status [" + CStatusMessage::GetText(code) + "]";
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "%s", error_text.c_str());
}

void SDCardManager::Backup::SetStatusError(const std::string& message, EStatus code)
{
    error_text = message + " Status [" + CStatusMessage::GetText(code) + "]";
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "%s", error_text.c_str());
}

void SDCardManager::Backup::SetPlainError(const std::string& message)
{
    error_text = message;
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "%s", error_text.c_str());
}

void SDCardManager::Backup::DiscardFile()
{
    if (file && !keep_file) {
        file->AttachCrc(nullptr);
        (void)file->Remove();
        file.reset();
    }
}

EStatus SDCardManager::Backup::Open()
{
    progress = true;
    status = STATUS_SUCCESS;
    num_bytes = 0;
    current_bytes = 0;
    state = Opening;
    EStatus result = manager.m_card.EnsureDirectory("", SDCardOrganizer::FirmwareFile, firmware_folder);
    if (result != STATUS_SUCCESS) {
        return result;
    }
    // The flash's description of the image first: a backup that has nothing
    // to write touches nothing on the card.
    meta = manager.m_flash != nullptr ? IFileFactory::CreateFile(*manager.m_flash, CI00Decoder::META_FILE) : nullptr;
    if (!meta) {
        return CmdStatus::NotEnoughMemory;
    }
    result = meta->Open(IFile::ModeRead, true);
    if (result != STATUS_SUCCESS) {
        meta.reset();
        SetStatusError("No MetaInfo file found in flash. User Image needs to be downloaded.", result);
        return result;
    }
    result = meta->GetSize(meta_size);
    if (result != STATUS_SUCCESS) {
        SetStatusError("Can't get meta file-size.", result);
        return result;
    }
    read_offset = 0;
    file = std::make_unique<SDFile>(manager.m_card, firmware_folder + "/" + BACKUP_TEMPORARY_FILE);
    result = file->Open(SDFile::Mode::Replace);
    if (result != STATUS_SUCCESS) {
        // Nothing was created, so nothing is removed.
        file.reset();
        SetStatusError("Can't Open SD backup file.", result);
        return result;
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::Backup::ReadLine(std::string& line)
{
    line.clear();
    if (read_offset >= meta_size) {
        return CmdStatus::DataNotFound;
    }
    char buffer[MAX_META_LINE + 1];
    const std::uint32_t count = std::min<std::uint32_t>(sizeof(buffer), meta_size - read_offset);
    const EStatus result = meta->Read(read_offset, buffer, count);
    if (result != STATUS_SUCCESS) {
        return result;
    }
    const void* feed = std::memchr(buffer, '\n', count);
    std::size_t length = count;
    if (feed != nullptr) {
        length = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer) + 1;
    } else if (read_offset + count < meta_size || count > MAX_META_LINE) {
        return CmdStatus::I00ParseError;
    }
    if (length > MAX_META_LINE) {
        return CmdStatus::I00ParseError;
    }
    line.assign(buffer, length);
    read_offset += static_cast<std::uint32_t>(length);
    return STATUS_SUCCESS;
}

EStatus SDCardManager::Backup::WriteLine(const std::string& line)
{
    if (!file || !file->IsOpen() || file->Write(line.data(), line.size()) != STATUS_SUCCESS) {
        return CmdStatus::SdFileError;
    }
    current_bytes += static_cast<unsigned int>(line.size());
    return STATUS_SUCCESS;
}

bool SDCardManager::Backup::LineValue(const std::string& line, std::string& value)
{
    const std::size_t colon = line.find(':');
    const std::size_t cr = line.rfind('\r');
    if (colon == std::string::npos || cr == std::string::npos || cr < colon) {
        state = LineCorrupted;
        SetPlainError("Line from flash file corrupted.");
        value.clear();
        return false;
    }
    value = line.substr(colon + 1, cr - colon - 1);
    return true;
}

std::uint32_t SDCardManager::Backup::LineNumber(const std::string& line)
{
    const std::size_t colon = line.find(':');
    std::size_t end = colon == std::string::npos ? 0 : colon + 1;
    std::uint64_t number = 0;
    const std::size_t first = end;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9' && number <= 0xFFFFFFFFULL) {
        number = number * 10 + static_cast<std::uint64_t>(line[end] - '0');
        ++end;
    }
    const bool rest_is_line_end = end < line.size() && (line[end] == '\r' || line[end] == '\n');
    if (colon == std::string::npos || end == first || number > 0xFFFFFFFFULL || !rest_is_line_end) {
        state = LineCorrupted;
        SetPlainError("Size Line from flash file corrupted.");
        return 0;
    }
    return static_cast<std::uint32_t>(number);
}

EStatus SDCardManager::Backup::WriteContents()
{
    crc = std::make_unique<CCrc32>();
    file->AttachCrc(crc.get());
    EStatus result = WriteHeader();
    bool done = false;
    while (result == STATUS_SUCCESS && !done) {
        result = WriteNextArtifact(done);
    }
    return result;
}

EStatus SDCardManager::Backup::WriteHeader()
{
    state = CopyingHeader;
    std::string line;
    while (true) {
        const std::uint32_t before = read_offset;
        const EStatus result = ReadLine(line);
        if (result != STATUS_SUCCESS) {
            return result;
        }
        if (line.rfind("#IT:", 0) == 0) {
            read_offset = before;
            return STATUS_SUCCESS;
        }
        if (line.rfind("#FILESIZE:", 0) == 0) {
            num_bytes = LineNumber(line);
            if (state == LineCorrupted) {
                return CmdStatus::I00ParseError;
            }
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "User image size to backup [%d]", static_cast<int>(num_bytes));
            continue;
        }
        if (WriteLine(line) != STATUS_SUCCESS) {
            SetError("Failed writing header to SD.", CmdStatus::SdFileError);
            return CmdStatus::SdFileError;
        }
    }
}

EStatus SDCardManager::Backup::WriteNextArtifact(bool& done)
{
    state = ReadingArtifact;
    std::string it_line;
    const std::uint32_t before = read_offset;
    EStatus result = ReadLine(it_line);
    if (result == CmdStatus::DataNotFound || (result == STATUS_SUCCESS && it_line.rfind("#FILEEND:", 0) == 0)) {
        read_offset = before;
        result = WriteFileEnd();
        if (result == STATUS_SUCCESS) {
            state = ArtifactsWritten;
            done = true;
        }
        return result;
    }
    std::string ver_line;
    std::string size_line;
    auto header_failed = [&](EStatus code, const char* message) {
        if (message != nullptr) {
            SetPlainError(message);
        }
        SetError("Failed Reading Image Header.", code);
        return code;
    };
    if (result != STATUS_SUCCESS) {
        return header_failed(result, nullptr);
    }
    if (it_line.rfind("#IT:", 0) != 0) {
        return header_failed(CmdStatus::I00ParseError, "Didn't find artifact's IT line.");
    }
    artifact_line = it_line;
    result = ReadLine(ver_line);
    if (result != STATUS_SUCCESS || ver_line.rfind("#VER:", 0) != 0) {
        return header_failed(CmdStatus::I00ParseError, "Didn't find artifact's VER line.");
    }
    result = ReadLine(size_line);
    if (result != STATUS_SUCCESS || size_line.rfind("#SIZE:", 0) != 0) {
        return header_failed(CmdStatus::I00ParseError, "Didn't find artifact's SIZE line.");
    }
    std::string name;
    if (!LineValue(it_line, name) || name.empty()) {
        return header_failed(CmdStatus::I00ParseError, nullptr);
    }
    if (name == "FpgaPowerOperational" || name == "FpgaPowerOperationalS7") {
        state = CopyingSignature;
        return CopySignature(false);
    }
    const char* failed_line = nullptr;
    if (WriteLine(it_line) != STATUS_SUCCESS) {
        failed_line = "Failed writing IT line to SD file.";
    } else if (WriteLine(ver_line) != STATUS_SUCCESS) {
        failed_line = "Failed writing VER line to SD file.";
    } else if (WriteLine(size_line) != STATUS_SUCCESS) {
        failed_line = "Failed writing SIZE line to SD file.";
    }
    if (failed_line != nullptr) {
        SetError(failed_line, CmdStatus::SdFileError);
        return CmdStatus::SdFileError;
    }
    std::string version;
    if (!LineValue(ver_line, version) || version.empty()) {
        return CmdStatus::I00ParseError;
    }
    if (name == "FwPackageA") {
        // The version names the image file: it must leave a plain file name.
        if (version.size() < 2 || version.find_first_of("/\\") != std::string::npos) {
            SetPlainError("Firmware version unusable as image name: " + version);
            return CmdStatus::I00ParseError;
        }
        image_name = manager.m_firmware_model + "-" + version.substr(2) + FIRMWARE_SUFFIX;
    }
    const std::uint32_t expected = LineNumber(size_line);
    if (expected == 0) {
        return CmdStatus::I00ParseError;
    }
    state = ConvertingArtifact;
    // The flag set means the second slot (DRV.FALLBACKINFO shows "B"); the
    // image loader stores a package's first-slot images under the
    // second-slot names then, so the backup reads them from there.
    const bool second_slot = manager.m_system_info.m_active_package_slot != 0;
    std::string flash_name = name;
    if (second_slot && name == "FsblCtrlOperational") {
        flash_name = "FsblCtrlFallback";
    } else if (second_slot && name == "FwPackageA") {
        flash_name = "FwPackageB";
    }
    result = ConvertArtifact(flash_name, version, expected);
    if (result != STATUS_SUCCESS) {
        return result;
    }
    state = CopyingSignature;
    return CopySignature(true);
}

EStatus SDCardManager::Backup::ConvertArtifact(const std::string& name, const std::string& version,
                                               std::uint32_t expected)
{
    std::unique_ptr<IFile> artifact =
        manager.m_flash != nullptr ? IFileFactory::CreateVersionedFile(*manager.m_flash, name.c_str(), version.c_str())
                                   : nullptr;
    if (!artifact || artifact->Open(IFile::ModeRead, true) != STATUS_SUCCESS) {
        SetPlainError("No such artifact file: " + name + ", version: " + version);
        return CmdStatus::DataNotFound;
    }
    Bin2IntelHex::FileByteReader reader(*artifact);
    Bin2IntelHex::FileStringWriter writer(*file, current_bytes);
    const EStatus result = Bin2IntelHex(reader, writer).Convert();
    if (result != STATUS_SUCCESS) {
        SetPlainError("Failed Conversion of artifact file: " + name);
        (void)artifact->Close(true);
        return result;
    }
    std::uint32_t actual = 0;
    (void)artifact->GetSize(actual);
    (void)artifact->Close(true);
    if (actual != expected) {
        SetPlainError("Size mismatch of artifact file: " + name + ", " + std::to_string(expected) + "/" +
                      std::to_string(actual));
        return CmdStatus::InvalidData;
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::Backup::CopySignature(bool copy)
{
    std::string line;
    EStatus result = ReadLine(line);
    if (result != STATUS_SUCCESS || line.rfind("#SIGNI00", 0) != 0) {
        SetPlainError("Missing #SIGNI00 tag in Meta file");
        return CmdStatus::I00ParseError;
    }
    if (copy && WriteLine(line) != STATUS_SUCCESS) {
        SetError("Failed to write #SIGNI00 tag in Backup file.", CmdStatus::SdFileError);
        return CmdStatus::SdFileError;
    }
    int end_records = 0;
    while (end_records < 3) {
        result = ReadLine(line);
        if (result != STATUS_SUCCESS) {
            return result == CmdStatus::DataNotFound ? CmdStatus::I00ParseError : result;
        }
        if (line.rfind(":00000001FF", 0) == 0) {
            ++end_records;
        }
        if (copy && WriteLine(line) != STATUS_SUCCESS) {
            SetError("Failed to write security material in Backup file.", CmdStatus::SdFileError);
            return CmdStatus::SdFileError;
        }
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::Backup::WriteFileEnd()
{
    const std::uint32_t count = std::min<std::uint32_t>(MAX_END_BLOCK, meta_size - read_offset);
    char block[MAX_END_BLOCK + 1] = {};
    EStatus result = count > 0 ? meta->Read(read_offset, block, count) : CmdStatus::DataNotFound;
    constexpr std::size_t TAG_LENGTH = 9;
    if (result != STATUS_SUCCESS || count < TAG_LENGTH || std::memcmp(block, "#FILEEND:", TAG_LENGTH) != 0) {
        SetPlainError("No #FILEEND line in Meta file");
        return CmdStatus::I00ParseError;
    }
    file->AttachCrc(nullptr);
    std::memset(block + TAG_LENGTH, 0, sizeof(block) - TAG_LENGTH);
    char number[16];
    const int length = std::snprintf(number, sizeof(number), "0x%X", static_cast<unsigned>(crc->GetValue()));
    // The CRC and its terminating NUL stay inside the block.
    std::memcpy(block + TAG_LENGTH, number, std::min<std::size_t>(static_cast<std::size_t>(length), count > TAG_LENGTH ? count - TAG_LENGTH - 1 : 0));
    result = file->Write(block, count);
    if (result != STATUS_SUCCESS) {
        SetStatusError("Failed writing #FILEEND line to SD file.", result);
        return result;
    }
    current_bytes += count;
    read_offset += count;
    return STATUS_SUCCESS;
}

EStatus SDCardManager::Backup::Finish()
{
    (void)file->Close();
    if (image_name.empty()) {
        SetPlainError("No FwPackageA in Meta file");
        return CmdStatus::I00ParseError;
    }
    const std::string image_path = firmware_folder + "/" + image_name;
    const std::string temporary_path = firmware_folder + "/" + BACKUP_TEMPORARY_FILE;
    SDFile image(manager.m_card, image_path);
    if (image.Exists()) {
        if (!overwrite) {
            SetPlainError("User Image already exists and Overwrite forbidden. Delete: " + image_path + ", Or rename " +
                          temporary_path);
            // The package is complete; the message offers it for renaming.
            keep_file = file->Keep() == STATUS_SUCCESS;
            return CmdStatus::WrongArgument;
        }
        const EStatus removed = image.Remove();
        if (removed != STATUS_SUCCESS) {
            SetStatusError("Can't delete user image.", removed);
            return removed;
        }
    }
    return file->Rename(image_path);
}

EStatus SDCardManager::LoadFWStart(CCharBuf& reply, std::uint16_t count, const char* const* arguments)
{
    ObjectData::Info info{count, arguments};
    const EStatus status = LoadFW(info);
    if (status != STATUS_SUCCESS) {
        reply << TEXT_LOADFW_USAGE;
    }
    return status;
}

EStatus SDCardManager::LoadFW(ObjectData::Info& arguments)
{
    m_load_fw_status = STATUS_SUCCESS;
    std::string path;
    EStatus status = FindFirmwareFile(arguments, path);
    if (status != STATUS_SUCCESS) {
        m_load_fw_status = status;
        return status;
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "Found firmware file path: %s", path.c_str());
    status = CopyToMFS(path);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "SD CopyToMFS failed with error: %d", static_cast<int>(status));
        m_load_fw_status = CmdStatus::CopyFailed;
        return CmdStatus::CopyFailed;
    }
    return STATUS_SUCCESS;
}

EStatus SDCardManager::FindFirmwareFile(ObjectData::Info& arguments, std::string& path)
{
    const std::uint16_t count = arguments.texts != nullptr ? arguments.count : 0;
    if (count == 0 || (count == 2 && std::strcmp(arguments.texts[0], DRIVE_OPTION) == 0)) {
        const char* drive = count == 0 ? GetDriveName() : arguments.texts[1];
        std::string folder;
        if (m_card.FindDirectory(drive, SDCardOrganizer::DriveInfoFile, folder) != STATUS_SUCCESS) {
            return CmdStatus::NoDriveInfo;
        }
        return ResolveFromDriveInfo(folder, SDCardOrganizer::FirmwareFile, path);
    }
    if (count == 2 && std::strcmp(arguments.texts[1 - 1], "-f") == 0) {
        const char* name = arguments.texts[1];
        // A plain file name of the firmware folder.
        if (CheckFirmwareName(name) != STATUS_SUCCESS || std::strpbrk(name, "/\\") != nullptr) {
            return CmdStatus::FwNameInvalid;
        }
        std::string folder;
        if (m_card.FindDirectory("", SDCardOrganizer::FirmwareFile, folder) != STATUS_SUCCESS) {
            return CmdStatus::NoImage;
        }
        path = folder + "/" + name;
        if (!SDFile(m_card, path).Exists()) {
            return CmdStatus::NoImage;
        }
        return STATUS_SUCCESS;
    }
    return CmdStatus::InvalidData;
}

EStatus SDCardManager::CopyToMFS(const std::string& path)
{
    SDFile source(m_card, path);
    EStatus status = source.Open(SDFile::Mode::Read);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const int target = ::open(FW_SD_UPDATE_FILE, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (target < 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Can't open MFS file");
        return CmdStatus::OpenFailed;
    }
    std::uint32_t size = 0;
    status = source.Size(size);
    std::array<char, 4096> chunk{};
    std::uint32_t copied = 0;
    while (status == STATUS_SUCCESS && copied < size) {
        chunk.fill(0);
        const std::size_t want = std::min<std::size_t>(chunk.size(), size - copied);
        std::size_t got = 0;
        if (!source.IsOpen()) {
            status = CmdStatus::SdFileError;
        } else if (source.Read(chunk.data(), want, got) != STATUS_SUCCESS || got != want) {
            status = CmdStatus::SdReadError;
        } else if (::write(target, chunk.data(), got) != static_cast<ssize_t>(got)) {
            status = CmdStatus::WriteFailed;
        }
        copied += static_cast<std::uint32_t>(got);
    }
    (void)::close(target);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "Copied FW, %d bytes, to: %s", static_cast<int>(size),
            FW_SD_UPDATE_FILE);
    return STATUS_SUCCESS;
}

EStatus SDCardManager::LoadFWImage()
{
    m_load_fw_progress = true;
    const std::int32_t result = m_image_loader != nullptr ? m_image_loader->ProcessFile(FW_SD_UPDATE_FILE) : -1;
    (void)MfsUtility::Remove(FW_SD_UPDATE_FILE);
    if (result != 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "SD Image failed to download [%d]", static_cast<int>(result));
        m_load_fw_status = CmdStatus::DownloadFailed;
    } else if (m_image_loader->WaitForCompletion(std::chrono::milliseconds(LOAD_WAIT_MS)) &&
               m_image_loader->GetPhase() == CImageLoader::Done) {
        m_load_fw_status = STATUS_SUCCESS;
    } else {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed writing file: %d",
                static_cast<int>(m_image_loader->GetStatus()));
        m_load_fw_status = CmdStatus::FlashWriteFailed;
    }
    m_load_fw_progress = false;
    return m_load_fw_status;
}

// ---------------------------------------------------------------- log files

EStatus SDCardManager::SetLogEnable(bool enable)
{
    // A set flag whose log file could not be started (a drive name the card
    // refuses, say) is tried again: no write answers success while no log is
    // saved.
    if (enable == m_log_enable && (!enable || m_log_saving)) {
        return STATUS_SUCCESS;
    }
    m_log_enable = enable;
    if (!enable) {
        // The next entry closes the current file.
        m_log_saving = false;
        return STATUS_SUCCESS;
    }
    EStatus status = m_card.EnsureDirectory(GetDriveName(), SDCardOrganizer::LogFile, m_log_folder);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = StartLogFile();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_log_saving = true;
    return STATUS_SUCCESS;
}

EStatus SDCardManager::StartLogFile()
{
    (void)CloseLogFile();
    // Two files started within one second would share a name: such a file
    // gets a number. Every drive on the card may start one at the same
    // moment, so a name is taken by creating its open file ("~") new; a name
    // whose closed file stands (a link too: it is never written through) is
    // passed over, also when it appears as the open file is made (another
    // drive closed its log under it just then).
    auto taken = [this](const std::string& sd_path) {
        fs::path host;
        std::error_code ec;
        return m_card.ToHostPath(sd_path, host, false) == STATUS_SUCCESS && fs::exists(fs::symlink_status(host, ec));
    };
    const std::string stem = m_log_folder + "/log_" + FormatDriveTime(LOG_TIME_FORMAT);
    for (int number = 0; number < MAX_LOG_NAME_NUMBER; ++number) {
        const std::string path = number == 0 ? stem + ".txt" : stem + "-" + std::to_string(number) + ".txt";
        if (taken(path)) {
            continue;
        }
        auto file = std::make_unique<SDFile>(m_card, path + TEMPORARY_SUFFIX);
        const EStatus status = file->Open(SDFile::Mode::Create);
        if (status != STATUS_SUCCESS) {
            // Another drive holds the name (or has closed its log under it).
            if (taken(path + TEMPORARY_SUFFIX) || taken(path)) {
                continue;
            }
            return status;
        }
        if (taken(path)) {
            (void)file->Remove();
            continue;
        }
        m_log_file = std::move(file);
        m_log_size = 0;
        return STATUS_SUCCESS;
    }
    return CmdStatus::SdFileError;
}

void SDCardManager::AppendLogText(const char* text)
{
    if (!m_log_saving) {
        (void)CloseLogFile();
        return;
    }
    if (!m_log_file || m_log_size > LOG_FILE_LIMIT) {
        if (StartLogFile() != STATUS_SUCCESS) {
            return;
        }
    }
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > 0 && m_log_file->Write(text, length) == STATUS_SUCCESS) {
        m_log_size += static_cast<std::uint32_t>(length);
    }
}

EStatus SDCardManager::CloseLogFile()
{
    if (m_log_file) {
        (void)m_log_file->Close();
        std::string path = m_log_file->GetPath();
        if (path.size() > 1 && path.back() == TEMPORARY_SUFFIX[0]) {
            path.pop_back();
            (void)m_log_file->Rename(path);
        }
        m_log_file.reset();
    }
    return STATUS_SUCCESS;
}
