// Restores one NV parameter file: every stored record is written back into
// its keyword (raw, source 64), converting between the stored type and the
// keyword's data type where they differ. In dump mode the records are printed
// as text instead (DRV.NVDUMP). Lives for one load or dump; runs on the
// thread of the operation (the service thread, or "main" at start-up).
#pragma once

#include <cstdint>

#include "CErrorNotifier.h"
#include "CmdHndlDataTypes.h"

class CCharBuf;
class CCommand;
class CCommandList;
class CFlashDriver;
class IKeywordTable;

namespace NvParameters {

class CLoad : public CErrorNotifier
{
public:
    static constexpr std::uint16_t RESTORE_SOURCE = 64;
    static constexpr const char* EXPECTED_VERSION = "2";
    static constexpr std::uint64_t ALL_ATTRIBUTES = ~0ULL;
    static constexpr std::uint64_t RESTRICTED_ATTRIBUTES = ATT_NET_0x2000;
    // Two record names the load applies to another keyword: a U8 PLL mode
    // record of 0 clears the EtherCAT PLL use, and "X2.MODE", where it is no
    // keyword of its own, sets the mode of connector 5 (the connector's
    // X#.MODE). ECAT.USEPLL's id is named here, below the EtherCAT fieldbus
    // that registers the keyword under it.
    static constexpr const char* PLL_MODE_NAME = "ECAT.PLLMODE";
    static constexpr std::uint16_t ID_USE_PLL = 438;
    static constexpr const char* X2_MODE_NAME = "X2.MODE";
    static constexpr std::uint16_t X2_MODE_INSTANCE = 5;

    // `reply` receives the error lines, `dump` the lines of dump mode; both may be null.
    CLoad(CCommandList& list, IKeywordTable& keywords, CFlashDriver& flash, std::uint64_t attribute_mask,
          CCharBuf* reply, CCharBuf* dump = nullptr);

    EStatus Load(const char* file_name, bool wide_lengths);
    EStatus Dump(const char* file_name, bool wide_lengths);

    // The reader callbacks (public for the record-level tests).
    EStatus OnRecord(const char* name, std::uint8_t type, std::uint32_t length, const std::uint8_t* value);
    EStatus OnRecordDump(const char* name, std::uint8_t type, std::uint32_t length, const std::uint8_t* value);

    // The element code of a keyword data type and the stored type that
    // belongs to it (the record's own type for scalars: `expected` unchanged).
    static std::uint8_t ElementCodeOf(std::uint8_t data_type, std::uint8_t& expected_stored);
    static bool TypesMatch(std::uint8_t element_code, std::uint8_t stored_type);
    // One stored value (exactly its type's size) as the transport value of
    // the element code: 4 or 6 out of range, 3 for a target without number.
    static EStatus ConvertStoredValue(std::uint8_t stored_type, const std::uint8_t* value, std::uint8_t element_code,
                                      std::uint64_t& result);

private:
    EStatus Run(const char* file_name, bool wide_lengths, bool dump);
    EStatus RestoreValue(CCommand& command, std::uint8_t stored_type, std::uint32_t length, const std::uint8_t* value,
                         std::uint16_t element, const char* name);
    EStatus RestoreArray(CCommand& command, std::uint8_t stored_type, std::uint8_t element_code, std::uint32_t length,
                         const std::uint8_t* value, bool convert, const char* name);
    EStatus RawWrite(CCommand& command, std::uint64_t value, std::uint16_t element);
    void ReportRecord(EStatus status, const char* name, std::uint8_t stored_type, std::uint32_t length,
                      const std::uint8_t* value);
    EStatus DumpLine(CCommand& command, const char* name, std::uint8_t stored_type, const std::uint8_t* value,
                     std::uint32_t length, bool with_index, std::uint16_t index);

    CCommandList& m_list;
    IKeywordTable& m_keywords;
    CFlashDriver& m_flash;
    std::uint64_t m_attribute_mask;
    CCharBuf* m_dump;
};

}  // namespace NvParameters
