// A parameter file received over FoE: its header ("# Model:", then
// "# FW Version:") is checked as the data arrives, then its keyword lines run
// through the parameter file processor as the SD card's parameter import runs
// them; a file with a failing line is refused with that line's reply and
// status text.
#pragma once

#include <cstdint>
#include <string>

#include "CFileParserBuffer.h"
#include "CFoeHandleFile.h"

class CService;

namespace EtherCat {

class CFoeHandleParameterFile : public CFoeHandleFile
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CFoeHandleParameterFile";
    static constexpr std::uint32_t REPLY_CAPACITY = 256;

    CFoeHandleParameterFile() = default;

    // The interpreter that runs the lines (set through the fieldbus).
    void SetService(CService* service) { m_service = service; }

    std::uint32_t Begin() override;
    // Appends the data (when given) and runs every complete line received so
    // far. Runs in the controller's tick.
    void Write(const std::uint8_t* data, std::uint32_t length) override;
    // 0 unless the file was refused: a refused file is not reported as
    // finished, its error goes back to the master.
    std::uint32_t Finish() override { return HasError() ? 1 : 0; }
    bool RestartRequested() override { return false; }
    void Close() override;

    const std::string& GetResultText() const { return m_result_text; }

private:
    void Reset();

    CService* m_service = nullptr;
    NvParameters::CFileParserBuffer m_parser;
    bool m_header_found = false;
    std::string m_result_text;
};

}  // namespace EtherCat
