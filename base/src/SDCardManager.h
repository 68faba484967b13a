// The drive's SD-card service. The card is a folder of the host: the manager
// owns the SD keywords, writes and applies a drive folder's parameter file
// and drive information, writes the drive's log files, and keeps the records
// of the firmware backup and firmware load. Keywords run on "service_thread".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CCommandHandlerBase.h"
#include "CCrc32.h"
#include "CmdHndlDataTypes.h"
#include "EStatus.h"
#include "EnumDescription.h"
#include "IFile.h"
#include "ISDCardLogTarget.h"
#include "SDCardOrganizer.h"
#include "SDFile.h"

class CCharBuf;
class CFlashDriver;
class CImageLoader;
class CCommandHandler;
class CCommandList;
class CService;
class CSystemInfo;
class CTcpIp;
namespace NvParameters {
class CManager;
}

class SDCardManager : public ISDCardLogTarget
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/SDCardManager";

    // Keyword ids, fixed.
    static constexpr std::uint16_t ID_SAVEPARAM = 498;
    static constexpr std::uint16_t ID_LOADPARAM = 499;
    static constexpr std::uint16_t ID_LOADPARAMS_WITH_ARGUMENTS = 500;
    static constexpr std::uint16_t ID_LIST = 501;
    static constexpr std::uint16_t ID_READFILE = 502;
    static constexpr std::uint16_t ID_DELETEFILE = 503;
    static constexpr std::uint16_t ID_DELETEDIR = 504;
    static constexpr std::uint16_t ID_LOGEN = 505;
    static constexpr std::uint16_t ID_STATUS = 506;
    static constexpr std::uint16_t ID_INFO = 507;
    static constexpr std::uint16_t ID_BACKUP_START = 508;
    static constexpr std::uint16_t ID_BACKUP_NUMBYTES = 509;
    static constexpr std::uint16_t ID_BACKUP_CURRENTBYTES = 510;
    static constexpr std::uint16_t ID_BACKUP_STATUS = 511;
    static constexpr std::uint16_t ID_BACKUP_PROGRESS = 512;
    static constexpr std::uint16_t ID_BACKUP_STATE = 513;
    static constexpr std::uint16_t ID_RUN_BACKUP = 514;
    static constexpr std::uint16_t ID_LOADFW_DRIVE_NAMES = 515;
    static constexpr std::uint16_t ID_LOADPARAMS_DRIVE_NAMES = 516;
    static constexpr std::uint16_t ID_LOADFW_START = 517;
    static constexpr std::uint16_t ID_LOADFW = 518;
    static constexpr std::uint16_t ID_LOADFW_IMAGE = 519;
    static constexpr std::uint16_t ID_LOADFW_STATUS = 520;
    static constexpr std::uint16_t ID_LOADFW_PROGRESS = 521;
    // Keywords of other components that the manager executes.
    static constexpr const char* DRIVE_INFO_KEYWORD = "DRV.INFO";


    // Files of a drive folder.
    static constexpr const char* PARAMETER_FILE = "parameters.vrx";
    static constexpr const char* DRIVE_INFO_FILE = "drv_info.txt";
    static constexpr const char* TEMPORARY_SUFFIX = "~";
    static constexpr const char* FIRMWARE_SUFFIX = ".i00s";
    // The backup's temporary file in the firmware folder and the host file
    // that the firmware load fills.
    static constexpr const char* BACKUP_TEMPORARY_FILE = "FW.i00s~";
    static constexpr const char* FW_SD_UPDATE_FILE = "fw_sd_update";
    static constexpr const char* TEXT_BACKUP_USAGE = "Usage: SD.BACKUP [-n]. '-n' implies no-overwrite\r\n";
    static constexpr const char* TEXT_LOADFW_USAGE = "Usage: SD.LOADFW [-d <drive-name> | -f <fw-image-name> ]\r\n";
    // How long action 519 waits for the image loader's writes.
    static constexpr std::uint32_t LOAD_WAIT_MS = 60000;
    static constexpr const char* FIRMWARE_MODEL_START = "VRX7T-S-";
    static constexpr const char* FIRMWARE_MODEL_END = "-A";
    static constexpr const char* CREATION_LINE = "# File Created on SD at (drive time): ";
    static constexpr const char* CREATION_TIME_FORMAT = "%.4dd:%.2dh:%.2dm:%.2ds";
    static constexpr const char* LOG_TIME_FORMAT = "%.4dd-%.2dh-%.2dm-%.2ds";
    // A log file is rotated at the first entry after it grew beyond this.
    static constexpr std::uint32_t LOG_FILE_LIMIT = 1048576;
    // Log files started within one second take the numbers below this.
    static constexpr int MAX_LOG_NAME_NUMBER = 1000;
    // The largest drive information or parameter file read into memory.
    static constexpr std::uint32_t MAX_TEXT_FILE_SIZE = 16U * 1024U * 1024U;
    static constexpr std::size_t READ_CHUNK = 128;

    static constexpr const char* TEXT_DELETEDIR_USAGE = "Arguments: <dir-to-delete> [-r]\r\n";
    static constexpr const char* TEXT_SHORT_READ = "File [%s] contents [%d] < Stat returned [%d]";
    static constexpr const char* TEXT_UNKNOWN_MODEL = "Unknown drive model: %s";
    static constexpr const char* TEXT_LOAD_FAILED = "LoadParams failed [%d] when processing [%s]";

    // SD.STATUS.
    enum Status : std::uint8_t
    {
        Ready = 0,
        ReadOnly = 1,
        NotInserted = 2
    };
    static const EnumDescription STATUS_DESCRIPTION;

    // The state of the firmware backup (SD.BACKUP.*) and its steps: the
    // package is rebuilt from the meta file "FwImageMetaInfo" in flash and
    // the flash files of its artifacts, written as Intel HEX.
    struct Backup
    {
        enum State : std::uint8_t
        {
            Opening = 0,
            CopyingHeader = 1,
            ReadingArtifact = 2,
            ConvertingArtifact = 3,
            CopyingSignature = 5,
            ArtifactsWritten = 6,
            LineCorrupted = 7
        };
        // Meta lines are at most this long (line end included).
        static constexpr std::size_t MAX_META_LINE = 255;
        static constexpr std::uint32_t MAX_END_BLOCK = 127;

        explicit Backup(SDCardManager& manager) : manager(manager) {}

        EStatus Open();
        EStatus WriteContents();
        EStatus WriteHeader();
        // Sets `done` once the end block is written.
        EStatus WriteNextArtifact(bool& done);
        EStatus ConvertArtifact(const std::string& name, const std::string& version, std::uint32_t expected);
        EStatus CopySignature(bool copy);
        EStatus WriteFileEnd();
        EStatus Finish();
        // After a failure: removes the backup file unless it was kept on
        // purpose (a complete package that would overwrite the image).
        void DiscardFile();
        void Reset();

        // The next meta line (with its line end; the last line of the file
        // may have none): 2 at the end, 369 for a line over 255 characters.
        EStatus ReadLine(std::string& line);
        EStatus WriteLine(const std::string& line);
        // The text between the first ":" and the last carriage return
        // (state 7 when either is missing).
        bool LineValue(const std::string& line, std::string& value);
        // The decimal number after the first ":" (state 7 and 0 when it does
        // not convert).
        std::uint32_t LineNumber(const std::string& line);
        // The three forms of the error text; each is logged.
        void SetError(const std::string& message, EStatus status);
        void SetStatusError(const std::string& message, EStatus status);
        void SetPlainError(const std::string& message);

        SDCardManager& manager;
        bool overwrite = true;
        bool keep_file = false;
        bool progress = false;
        std::string artifact_line;
        std::string error_text;
        std::string firmware_folder;
        std::string image_name;
        std::unique_ptr<SDFile> file;
        std::unique_ptr<IFile> meta;
        std::uint32_t meta_size = 0;
        std::uint32_t read_offset = 0;
        std::unique_ptr<CCrc32> crc;
        unsigned int num_bytes = 0;
        unsigned int current_bytes = 0;
        State state = Opening;
        EStatus status = STATUS_SUCCESS;
    };

    // One step of a directory walk: the files and subdirectories (SD paths)
    // of one directory.
    class DirectoryOperator
    {
    public:
        virtual ~DirectoryOperator() = default;
        virtual EStatus Visit(const std::vector<std::string>& files, const std::vector<std::string>& directories) = 0;
    };
    // Prints "path:", "f path" and "d path" lines and an empty line.
    class DirectoryList : public DirectoryOperator
    {
    public:
        explicit DirectoryList(CCharBuf& reply) : m_reply(reply) {}
        void SetDirectory(const std::string& path) { m_directory = path; }
        EStatus Visit(const std::vector<std::string>& files, const std::vector<std::string>& directories) override;

    private:
        std::string m_directory;
        CCharBuf& m_reply;
    };
    // Removes every file of the directory; the first failure gives 96. With
    // `check_only` it removes nothing and answers 96 for the first file that
    // it could not remove because the path cannot be named on the card.
    class DirectoryFilesDelete : public DirectoryOperator
    {
    public:
        explicit DirectoryFilesDelete(const SDCardOrganizer& card, bool check_only = false)
            : m_card(card), m_check_only(check_only)
        {
        }
        EStatus Visit(const std::vector<std::string>& files, const std::vector<std::string>& directories) override;

    private:
        const SDCardOrganizer& m_card;
        bool m_check_only;
    };

    // `root` is the host folder of the card (by default the setting's).
    SDCardManager(NvParameters::CManager& nv_manager, CService& service, CTcpIp& tcp_ip, CSystemInfo& system_info,
                  std::uint64_t time_offset_ns, std::filesystem::path root = SDCardOrganizer::RootFromSettings());
    // Closes and renames the current log file.
    ~SDCardManager() override;
    SDCardManager(const SDCardManager&) = delete;
    SDCardManager& operator=(const SDCardManager&) = delete;

    void SetCommandHandler(CCommandHandler* handler) { m_command_handler = handler; }
    // The image loader of action 519 and the flash the backup reads.
    void SetImageLoader(CImageLoader* loader) { m_image_loader = loader; }
    void SetFlash(CFlashDriver* flash) { m_flash = flash; }
    // Installs the download-allowed checker: no download while a backup or
    // a firmware load runs.
    void Add(CCommandHandlerBase& handler);
    // Nothing for a drive whose board type is 3.
    void RegisterCommands(CCommandList& list);
    // The manager's 500 ms function; it has nothing to do.
    void Process500ms() {}

    const SDCardOrganizer& GetOrganizer() const { return m_card; }
    const std::string& GetFirmwareModel() const { return m_firmware_model; }
    Backup& GetBackup() { return m_backup; }
    bool& LoadFwProgress() { return m_load_fw_progress; }

    // ---- keyword operations (service_thread) ----
    EStatus List(CCharBuf& reply, std::uint16_t count, const char* const* arguments);
    EStatus ReadFile(CCharBuf& reply, std::uint16_t count, const char* const* arguments);
    EStatus DeleteFile(CCharBuf& reply, std::uint16_t count, const char* const* arguments);
    EStatus DeleteDirectory(CCharBuf& reply, std::uint16_t count, const char* const* arguments);
    EStatus Info(CCharBuf& reply, std::uint16_t count, const char* const* arguments);
    Status GetStatus() const { return Ready; }

    // A keyword the listing leaves out is reported into `reply` (may be null).
    EStatus SaveParams(CCharBuf* reply);
    // The parameter file is written whole, also when a keyword is left out;
    // its status is then returned after the file has replaced the old one.
    EStatus WriteParameterFile(CCharBuf* reply);
    EStatus WriteDriveInfo(bool overwrite);
    EStatus LoadOwnParams();
    EStatus LoadParams(ObjectData::Info& arguments);
    EStatus ResolveFromDriveInfo(const std::string& folder, std::uint8_t kind, std::string& path);
    EStatus LoadFWGetDriveNames(ObjectData::Info& names);
    EStatus LoadParamsGetDriveNames(ObjectData::Info& names);
    EStatus ExtractDriveNames(const std::vector<std::string>& folders, ObjectData::Info& names);
    // 0 when the name starts with the firmware model name and ends in its
    // last ".i00s"; 1 otherwise.
    EStatus CheckFirmwareName(const char* name) const;
    static EStatus MatchFirmwareName(const std::string& firmware_model, const char* name);
    // The firmware model name of a drive model string: "VRX7T-S-", the family
    // tag of its fieldbus letter (the ninth character) and "-A". A failure
    // leaves "VRX7T-S-" (an unknown letter is logged).
    static EStatus BuildFirmwareModel(const char* model, std::string& name);

    // SD.BACKUP.START: "-n" forbids replacing an existing image.
    EStatus BackupStart(CCharBuf& reply, std::uint16_t count, const char* const* arguments);
    // Writes the running firmware as a package into the firmware folder, then
    // the parameter file and the drive information.
    EStatus RunBackup();
    // SD.LOADFW.START: prints the usage on a failure.
    EStatus LoadFWStart(CCharBuf& reply, std::uint16_t count, const char* const* arguments);
    // Finds the image and copies it to the host file "fw_sd_update".
    EStatus LoadFW(ObjectData::Info& arguments);
    EStatus FindFirmwareFile(ObjectData::Info& arguments, std::string& path);
    EStatus CopyToMFS(const std::string& path);
    // Action 519: hands "fw_sd_update" to the image loader, waits for its
    // writes (at most 60 s) and removes the file.
    EStatus LoadFWImage();

    // ---- log files ----
    // Setter of SD.LOGEN. A set flag whose log file could not be started is
    // tried again at the next write of 1.
    EStatus SetLogEnable(bool enable);
    // Closes the current log file and opens the next under a name no other
    // drive holds; a failure leaves no log file open and no name taken.
    EStatus StartLogFile();
    // Runs on the thread that feeds the SD log reader (none in this program).
    void AppendLogText(const char* text) override;
    EStatus CloseLogFile() override;

    // The drive time (stored drive time + run time) in the given format.
    std::string FormatDriveTime(const char* format) const;

    // One step of a breadth-first walk: visits the directory and appends its
    // subdirectories to the queue.
    EStatus WalkDirectory(const std::string& directory, std::vector<std::string>& queue,
                          DirectoryOperator& visitor);

private:
    class CDownloadAllowed;

    const char* GetDriveName() const;
    // Prints the drive information keyword into the buffer.
    EStatus PrintDriveInfo(CCharBuf& buffer);
    // Reads a whole file (at most MAX_TEXT_FILE_SIZE bytes) into `bytes`.
    EStatus ReadWholeFile(const std::string& path, std::vector<char>& bytes, EStatus short_read_status);
    // Replaces `final_path` by the complete temporary file.
    static EStatus ReplaceWithTemporary(SDFile& temporary, const std::string& final_path);
    EStatus GetDriveNames(std::uint8_t kind, const char* function, ObjectData::Info& names);

    NvParameters::CManager& m_nv_manager;
    CService& m_service;
    CTcpIp& m_tcp_ip;
    CSystemInfo& m_system_info;
    CCommandHandler* m_command_handler = nullptr;
    SDCardOrganizer m_card;
    EStatus m_write_status = STATUS_SUCCESS;
    std::uint64_t m_time_offset_ns = 0;
    std::string m_firmware_model;
    bool m_log_enable = false;
    bool m_log_saving = false;
    std::string m_log_folder;
    std::unique_ptr<SDFile> m_log_file;
    std::uint32_t m_log_size = 0;
    bool m_load_fw_progress = false;
    EStatus m_load_fw_status = STATUS_SUCCESS;
    CImageLoader* m_image_loader = nullptr;
    CFlashDriver* m_flash = nullptr;
    Backup m_backup{*this};
    // True while a parameter file is applied: a line of it cannot start
    // another load.
    bool m_loading_params = false;
    // The texts behind the last drive-name list.
    std::vector<std::string> m_drive_names;
    std::vector<const char*> m_drive_name_texts;
};
