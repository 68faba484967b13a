#include "CSfaEdsParams.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "CCharBuf.h"
#include "CExternalModuleMaster.h"
#include "CModuleMasterFiles.h"
#include "CModuleMasterFlash.h"
#include "CParameterFileReader.h"
#include "CParameterFileWriter.h"
#include "CPrintEDSParams.h"
#include "Log.h"

namespace {

constexpr const char* SFA_EDS_LOG_PATH = "platform/zynq/zynq_lib/src/CSfaEdsParams";
constexpr std::uint32_t SFA_EDS_READ_BUFFER_SIZE = 256;
constexpr std::uint16_t SFA_EDS_FILE_VERSION = 1;
constexpr const char* SFA_EDS_DEFAULT_REVISION = "r0A";

using SfaEdsRecordCallback = CParameterFileReader::CCallback<CEdsParamsBase, std::uint16_t>;

// The end of a flash bracket: the operational image again unless the resident
// one ran at the start, then flash access ends unless it was open already.
void EndSfaFileBracket(CModuleMasterFiles& files)
{
    if (!files.WasResidentAtBegin() && files.GetFlash().ReconfigureOperational() != STATUS_SUCCESS) {
        return;
    }
    if (!files.WasAccessActiveAtBegin()) {
        files.GetFlash().EndFlashAccess();
    }
}

}  // namespace

CSfaEdsParams::CSfaEdsParams(CExternalModuleMaster& master, CModuleMasterFlash& flash)
    : m_flash(flash), m_window(master, 0, 0)
{
}

EStatus CSfaEdsParams::ReadFpgaInfo()
{
    CParameterFileReader reader(SFA_EDS_READ_BUFFER_SIZE);
    SfaEdsRecordCallback callback(m_fpga, &CEdsParamsBase::SetFromRecord);
    const EStatus status = reader.ReadFromDevice(m_window, callback);
    if (status != STATUS_SUCCESS) {
        m_read_failures |= FAILED_FPGA_DESCRIPTION;
        VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Error, "Failed reading SFA EDS, status=%d", static_cast<int>(status));
        return status;
    }
    const std::uint16_t type = m_fpga.GetType();
    const std::uint32_t version = m_fpga.GetVersion();
    VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Debug, "FPGA Type:0x%X, FPGA Version:0x%X, TopChip:%s",
            static_cast<unsigned>(type), static_cast<unsigned>(version), m_fpga.GetTopName());
    const bool resident = (type & CModuleMasterFlash::RESIDENT_BITS) != 0;
    std::array<char, VERSION_SIZE>& text = resident ? m_fallback_version : m_installed_version;
    std::snprintf(text.data(), text.size(), "FP%04X_%04X_%02X_%02X", static_cast<unsigned>(type),
                  static_cast<unsigned>(version >> 16), static_cast<unsigned>((version >> 8) & 0xFFU),
                  static_cast<unsigned>(version & 0xFFU));
    m_flash.SetFileValid(resident ? FALLBACK_FILE : OPERATIONAL_FILE, true);
    return STATUS_SUCCESS;
}

EStatus CSfaEdsParams::ReadFlashEds()
{
    CModuleMasterFiles files(m_flash);
    std::vector<std::uint8_t> data;
    EStatus status = files.ReadFile(FACTORY_FILE, data, nullptr, false);
    if (status != STATUS_SUCCESS) {
        m_read_failures |= FAILED_FACTORY_DESCRIPTION;
        VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Error, "Failed reading ParamSfaFactory file from SFA");
        return status;
    }
    CParameterFileReader reader(SFA_EDS_READ_BUFFER_SIZE);
    SfaEdsRecordCallback callback(m_factory, &CEdsParamsBase::SetFromRecord);
    status = reader.ParseBuffer(data.data(), static_cast<std::uint32_t>(data.size()), callback);
    if (status != STATUS_SUCCESS) {
        m_read_failures |= FAILED_FACTORY_DESCRIPTION;
        VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Error, "Failed reading parameters from ParamSfaFactory");
    }
    return status;
}

EStatus CSfaEdsParams::PrintFactoryEds(CCharBuf& output)
{
    CModuleMasterFiles files(m_flash);
    EStatus status = files.BeginFileAccess();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Error, "Flash access failed");
        return status;
    }
    std::vector<std::uint8_t> data;
    status = files.ReadFile(FACTORY_FILE, data, nullptr, false);
    EndSfaFileBracket(files);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Error, "Failed reading ParamSfaFactory file");
        return status;
    }
    CPrintEDSParams printer(output);
    SfaEdsRecordCallback callback(printer, &CEdsParamsBase::SetFromRecord);
    CParameterFileReader reader(SFA_EDS_READ_BUFFER_SIZE);
    status = reader.ParseBuffer(data.data(), static_cast<std::uint32_t>(data.size()), callback);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Error, "Failed reading parameters from ParamSfaFactory");
    }
    return status;
}

EStatus CSfaEdsParams::PrintFpgaEds(CCharBuf& output)
{
    CPrintEDSParams printer(output);
    SfaEdsRecordCallback callback(printer, &CEdsParamsBase::SetFromRecord);
    CParameterFileReader reader(SFA_EDS_READ_BUFFER_SIZE);
    return reader.ReadFromDevice(m_window, callback);
}

EStatus CSfaEdsParams::PrintInformation(CCharBuf& output, bool initialized, const char* available_version)
{
    static constexpr const char* LABELS[] = {"Model Number           : ", "Serial Number          : ",
                                             "Available FPGA Version : ", "Installed FPGA Version : ",
                                             "FPGA Fallback Version  : ", "Part Number            : ",
                                             "Rev Number             : "};
    if (!initialized) {
        for (const char* label : LABELS) {
            output << label << "--\r\n";
        }
        return STATUS_SUCCESS;
    }
    const char* revision = m_factory.BoardRevNumber().GetText();
    const char* values[] = {m_factory.ModelNumber().GetText(),
                            m_factory.BoardSerialNumber().GetText(),
                            available_version != nullptr ? available_version : "",
                            m_installed_version.data(),
                            m_fallback_version.data(),
                            m_factory.BoardPartNumber().GetText(),
                            std::strcmp(revision, SFA_EDS_DEFAULT_REVISION) == 0 ? "--" : revision};
    for (std::size_t i = 0; i < std::size(LABELS); ++i) {
        output << LABELS[i] << values[i] << "\r\n";
    }
    return STATUS_SUCCESS;
}

EStatus CSfaEdsParams::ProgramEds(CModuleMasterFlash& flash)
{
    CParameterFileWriter writer;
    EStatus status = writer.WriteHeader(SFA_EDS_FILE_VERSION);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Error, "Failed opening CParameterFileWriter object");
        return status;
    }
    status = m_factory.WriteDescription(writer);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Error, "Failed programming EDS file using CParameterFileWriter object");
        return status;
    }
    CModuleMasterFiles files(flash);
    status = writer.WriteToModuleFlash(files, FACTORY_FILE);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SFA_EDS_LOG_PATH, Log::Thread, Log::Error, "Failed saving ParamSfaFactory flash file");
    }
    return status;
}
