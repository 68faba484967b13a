// The hardware interface's knowledge of the boards: the five hardware
// descriptions (control-board factory and FPGA, power-board factory,
// updateable and FPGA), loaded from flash and from the FPGAs' description
// blocks, checked against each other (failures collect in a status word), and
// the version texts, drive and fieldbus type and board values derived from them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CControlFactoryParams.h"
#include "CControlFpgaParams.h"
#include "CParameterFileReader.h"
#include "CPowerFactoryParams.h"
#include "CPowerFpgaParams.h"
#include "CPowerUpdateableParams.h"
#include "EStatus.h"

class CCharBuf;
class CCommandList;
class CFlashDriver;
class CPowerBoard;
struct SEdsTextRequest;
class CFpgaGeneralPurposeDouble;
class CFpgaModule;
class CFpgaRmmFake;
class CParameterFileWriter;
class CSmartFeedbackAdapter;
class IPowerBoardFiles;

class CSystemInfo
{
public:
    static constexpr const char* SOURCE_PATH = "platform/zynq/zynq_lib/src/CSystemInfo";
    static constexpr const char* FIRMWARE_VERSION = "M_02-12-00-001_00000_24ab745_alpha";
    static constexpr const char* CONTROL_FACTORY_FILE = "ParamCtrlFactory";
    static constexpr const char* POWER_FACTORY_FILE = "ParamPowerFactory";
    static constexpr const char* POWER_UPDATEABLE_FILE = "ParamPowerUpdateable";
    static constexpr std::size_t TEXT_SIZE = 64;
    // The feedback types that every channel that the external module masters
    // reach serves as well: the adapter types that have a device, the same
    // kinds as on the drive's own input, 100 higher.
    static constexpr std::int16_t ADAPTER_FEEDBACK_TYPES[] = {110, 111, 112, 120, 121, 130, 131,
                                                              132, 133, 134, 136, 140, 141};

    // Status bits; set, never cleared while the drive runs.
    static constexpr std::uint32_t STATUS_CONTROL_CHECK = 0x2;
    static constexpr std::uint32_t STATUS_POWER_CHECK = 0x4;
    static constexpr std::uint32_t STATUS_CONTROL_FACTORY = 0x80;
    static constexpr std::uint32_t STATUS_NO_MAC_ADDRESS = 0x100;
    static constexpr std::uint32_t STATUS_POWER_FACTORY = 0x200;
    static constexpr std::uint32_t STATUS_POWER_UPDATEABLE = 0x400;
    static constexpr std::uint32_t STATUS_CONTROL_FPGA = 0x800;
    static constexpr std::uint32_t STATUS_POWER_FPGA = 0x4000;

    // The connectors whose usage is tracked, in the order of the usage flags.
    static constexpr std::array<std::uint8_t, 9> TRACKED_CONNECTORS{1, 2, 5, 22, 23, 53, 54, 55, 56};

    // The power board's FPGA is reached through the remote module master.
    explicit CSystemInfo(CFpgaRmmFake& remote_module_master);
    ~CSystemInfo();
    CSystemInfo(const CSystemInfo&) = delete;
    CSystemInfo& operator=(const CSystemInfo&) = delete;

    // ---- start-up, in this order ----
    // The control board's factory description from its flash file system
    // (null: none), the FPGA's description from its register space, the
    // checks, the texts and the connector usage.
    void InitControlBoard(CFlashDriver* file_factory, CFpgaGeneralPurposeDouble& fpga);
    // The two power-board descriptions: from the power board's files, else
    // from the control board's file system.
    void InitPowerBoard(CFlashDriver* file_factory, IPowerBoardFiles* power_board);
    // The power FPGA's description and version text of its fallback or
    // operational image.
    void LoadPowerFpgaDescription(bool fallback);
    void CheckPowerBoard();

    // ---- description files ----
    // Offers the records of a power-board file to the callback; true when read.
    bool ReadPowerBoardFile(const char* name, IPowerBoardFiles& power_board,
                            CParameterFileReader::CCallbackBase& callback);
    // List a description file through a record printer.
    EStatus PrintControlBoardFile(const char* name, CFlashDriver* file_factory,
                                  CParameterFileReader::CCallbackBase& printer);
    EStatus PrintPowerBoardFile(const char* name, IPowerBoardFiles* power_board,
                                CParameterFileReader::CCallbackBase& printer);
    // Write a description back to flash.
    EStatus ProgramControlFactory();
    EStatus ProgramPowerFactory();
    EStatus ProgramPowerUpdateable();

    // ---- keywords (they run on "service_thread") ----
    // DRV.VER, DRV.FILES, FLASH.DIR, HW.PRINTEDS, HW.EDSPARAM, HW.PROGRAMEDS,
    // DRV.TYPE and HW.INFO; then AXIS#.IPEAK unless "BoardType" is 40. The
    // power board's flash (file table and memory map) is listed by DRV.FILES
    // and FLASH.DIR.
    void RegisterCommands(CCommandList& list, CPowerBoard* power_board_module);
    // The names a Production user may write with HW.EDSPARAM, in order.
    static const std::vector<const char*>& ProductionParameterNames();

    EStatus PrintVersions(CCharBuf& reply);
    EStatus PrintFiles(CCharBuf& reply);
    EStatus PrintFlashDirectory(CCharBuf& reply);
    EStatus PrintConnectors(CCharBuf& reply);
    // HW.PRINTEDS with a value: description 0 to 4.
    EStatus PrintDescription(std::uint64_t number, CCharBuf& reply);
    // HW.EDSPARAM's text request (file number, name, optional values).
    EStatus AccessDescriptionByText(const char* text, CCharBuf* reply,
                                    const std::function<EStatus(std::int64_t, const SEdsTextRequest&, CCharBuf&)>& access);
    // One description by number: 0 control-board factory, 1 power-board
    // factory, 2 power-board updateable; 3 (logged) for any other number.
    EStatus AccessFile(std::int64_t number, const SEdsTextRequest& request, CCharBuf& reply);
    // HW.PROGRAMEDS with a value: description 0 to 2.
    EStatus ProgramDescription(std::uint64_t number);
    bool IsWriteLocked() const { return m_control_factory.GetWriteLock() != 0; }

    // ---- queries ----
    std::uint8_t GetDriveType() const;
    std::uint8_t FieldbusTypeFromFeatures(std::uint32_t features) const;
    std::uint8_t GetFieldbusType() const;
    bool IsPositionIndexer() const;
    bool IsBoardTypeTwoToFour() const;
    bool IsBoardTypeThree() const;
    std::uint8_t GetCompareCount() const;
    std::uint16_t GetAdjustedRegenLow() const;
    // Board 0 the control board's fans, 1 the power board's; anything else,
    // or a fan index beyond the list, is an assertion.
    std::uint16_t GetFanTempSensor(std::uint8_t board, std::size_t fan_index) const;
    std::vector<std::int16_t> GetSupportedFeedbackTypes(std::uint16_t feedback_id) const;
    const SFeedbackConfig* FindFeedback(std::uint16_t id) const;
    bool HasFeedback(std::uint16_t id) const { return FindFeedback(id) != nullptr; }

    const char* GetFirmwareVersion() const { return m_firmware_version; }
    const char* GetControlFpgaVersion() const { return m_control_fpga_version; }
    const char* GetPowerFpgaVersion() const { return m_power_fpga_version; }
    const char* GetPowerFpgaFallbackVersion() const { return m_power_fpga_fallback_version; }
    std::uint32_t GetStatus() const { return m_status; }
    // The usage flag of one of the tracked connectors; false for any other.
    bool IsConnectorUsed(std::uint8_t connector) const;
    std::uint8_t GetAxisCount() const { return m_control_factory.GetAxisCount(); }
    std::uint8_t GetBrakeCount() const { return m_control_factory.GetBrakeCount(); }
    const char* GetModelNumber() const { return m_control_factory.ModelNumber().GetText(); }
    // The drive model string: what DRV.INFO prints as the firmware model (its
    // ninth character is the fieldbus letter), printed in the NV listing and
    // compared with the drive information of an SD card's drive folder.
    const char* GetShortModelNumber() const { return m_control_factory.ShortModelNumber().GetText(); }
    const char* GetSerialNumber() const { return m_control_factory.SerialNumber().GetText(); }
    // The serial number as a number, for the fieldbus identity (object
    // 0x1018:4 and the EtherCAT EEPROM header). Taken once from the serial
    // text when the control board's description is read, before any reader
    // exists, so that every reader sees the same number.
    std::uint32_t GetSerialNumberValue() const { return m_serial_number; }
    // Every decimal digit of the text in order ("1-2345-67890" gives
    // 1234567890); 0 for a null text, a text without digits or a number
    // beyond 32 bits.
    static std::uint32_t SerialNumberFromText(const char* text);

    CControlFactoryParams& GetControlFactoryParams() { return m_control_factory; }
    CControlFpgaParams& GetControlFpgaParams() { return m_control_fpga; }
    CPowerFactoryParams& GetPowerFactoryParams() { return m_power_factory; }
    CPowerUpdateableParams& GetPowerUpdateableParams() { return m_power_updateable; }
    CPowerFpgaParams& GetPowerFpgaParams() { return m_power_fpga; }
    const CControlFactoryParams& GetControlFactoryParams() const { return m_control_factory; }
    const CPowerFactoryParams& GetPowerFactoryParams() const { return m_power_factory; }
    const CPowerUpdateableParams& GetPowerUpdateableParams() const { return m_power_updateable; }
    CFpgaModule& GetPowerFpgaWindow() { return *m_power_fpga_window; }

    // The power board's named files (null while there is none).
    void SetPowerBoard(IPowerBoardFiles* power_board) { m_power_board = power_board; }
    IPowerBoardFiles* GetPowerBoard() { return m_power_board; }
    // The role level of the logged-in user; the drive core installs it over
    // its user manager (level 0 while none is installed).
    using RoleLevelSource = std::function<std::uint8_t()>;
    void SetRoleLevelSource(RoleLevelSource source) { m_role_level = std::move(source); }
    // Mains voltage in volts rms (VBUS.ACNOMINAL).
    void SetMainsVoltage(std::uint16_t volts) { m_mains_voltage = volts; }
    std::uint16_t GetMainsVoltage() const { return m_mains_voltage; }

    // The smart feedback adapters of the drive, in adapter order: the one
    // list that the keywords, the file listings and the object dictionary
    // read. The drive core adds each adapter it builds and empties the list
    // before the adapters go.
    void AddAdapter(CSmartFeedbackAdapter& adapter) { m_adapters.push_back(&adapter); }
    void ClearAdapters() { m_adapters.clear(); }
    const std::vector<CSmartFeedbackAdapter*>& GetAdapters() const { return m_adapters; }
    std::size_t GetAdapterCount() const { return m_adapters.size(); }
    CSmartFeedbackAdapter& GetAdapter(std::uint16_t position) { return *m_adapters[position]; }
    // The encoder-emulation output channels, each as its description gives
    // it: the control board's, then one for each smart feedback adapter.
    std::vector<SEeoConfig> GetEncoderOutputChannels();

    // Slot of the running package: 0 "A", otherwise "B". The slot flag:
    // while it is set (not 0), a downloaded firmware package is stored under
    // the second slot's names (FwPackageB, FsblCtrlFallback) and a backup
    // reads the first slot's files; while it is clear, a backup reads the
    // second slot's files.
    std::uint8_t m_active_package_slot = 1;
    // Firmware compatibility level: a package's firmware image is refused
    // when it is below the package's update-directive level (1 unless the
    // package allows level 0).
    std::uint8_t m_firmware_compatibility_level = 1;
    // Run mode: 0 standard, otherwise fallback.
    std::uint8_t m_fallback_run = 0;
    // The version text of the firmware package's control-board FPGA image.
    char m_package_fpga_version[TEXT_SIZE] = {};

private:
    void LoadControlFactory(CFlashDriver* file_factory);
    void CheckControlBoard();
    // The file from the power board, else from the control board's file
    // system; sets the bit when it is found on neither.
    void LoadPowerFile(const char* name, std::uint32_t bit, CEdsParamsBase& set, bool factory);
    void CheckFeedbackRecords();
    void FillConnectorUsage();
    void Fail(std::uint32_t bit) { m_status |= bit; }

    std::unique_ptr<CFpgaModule> m_power_fpga_window;
    char m_firmware_version[TEXT_SIZE] = {};
    char m_control_fpga_version[TEXT_SIZE] = {};
    char m_power_fpga_version[TEXT_SIZE] = {};
    char m_power_fpga_fallback_version[TEXT_SIZE] = {};
    CControlFactoryParams m_control_factory;
    CControlFpgaParams m_control_fpga;
    CPowerFactoryParams m_power_factory;
    CPowerUpdateableParams m_power_updateable;
    CPowerFpgaParams m_power_fpga;
    std::uint32_t m_status = 0;
    std::uint32_t m_serial_number = 0;
    std::array<bool, TRACKED_CONNECTORS.size()> m_connector_used{};
    std::uint16_t m_mains_voltage = 0;
    CFlashDriver* m_file_factory = nullptr;
    CFpgaGeneralPurposeDouble* m_control_fpga_bank = nullptr;
    CPowerBoard* m_power_board_module = nullptr;
    IPowerBoardFiles* m_power_board = nullptr;
    RoleLevelSource m_role_level;
    std::vector<CSmartFeedbackAdapter*> m_adapters;
};
