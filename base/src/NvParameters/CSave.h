// Writes the NV keywords of one file ("ParamCtrlUser" or, with wide
// lengths, "ParamCtrlUserLarge"): a size pass that sizes every savable
// keyword and decides the records, then a write pass that reads the values
// and streams the records in NV order groups 0 to 4, 256 bytes at a time,
// with a running Fletcher-16. The file is committed only when both passes
// agree. Lives for one save; runs on the service thread.
#pragma once

#include <cstdint>
#include <vector>

#include "CErrorNotifier.h"

class CCommand;
class CCommandList;
class CFlashDriver;
class CParameterFileWriter;
class IFile;
class IKeywordTable;

namespace NvParameters {

class CSave : public CErrorNotifier
{
public:
    static constexpr std::uint32_t FLUSH_THRESHOLD = 256;
    static constexpr const char* VERSION_TEXT = "2";
    static constexpr std::uint32_t MAX_NAME_LENGTH = 63;
    static constexpr std::uint32_t MAX_SMALL_LENGTH = 0xFFFF;
    // The NV order groups 0 to 4 (CCommand::GetNvOrder), written and reset
    // one group after the other.
    static constexpr std::int32_t GROUP_COUNT = 5;
    // The operation name of the save's keyword reports.
    static constexpr const char* OPERATION = "Save";

    CSave(IKeywordTable& keywords, CCommandList& list, CFlashDriver& flash, CCharBuf* reply);

    EStatus Save(const char* file_name, bool wide_lengths);
    // The size pass: sizes every savable keyword of the file and keeps the
    // records to write. Only texts and index ranges are read here; one that
    // cannot be read, or a text too long for its record, ends the pass with
    // its status. `size` is the size of the whole file.
    EStatus CalculateSize(bool wide_lengths, std::uint32_t& size);
    // Appends the record of one keyword, whose value SerializeValue read, to
    // the writer.
    EStatus WriteKeyword(CCommand& command, const char* name, std::uint8_t stored_type, CParameterFileWriter& writer,
                         bool wide_lengths);

    // The value bytes of a keyword as stored and their stored type; 1 for a
    // data type that cannot be saved, else the status of a failing read.
    static EStatus SerializeValue(CCommand& command, std::uint8_t& stored_type, std::vector<std::uint8_t>& bytes);
    // What saves of both files would hold now, to compare one moment with
    // another: each savable keyword's table entry and its value as its
    // record holds it (the status of a read that fails), in table order, into
    // `state`; `value` is working space.
    static void CollectSavedState(IKeywordTable& keywords, CCommandList& list, std::vector<std::uint8_t>& state,
                                  std::vector<std::uint8_t>& value);

private:
    struct SRecord
    {
        std::uint32_t entry = 0;  // index into the keyword table
        std::uint32_t size = 0;   // bytes of the whole record
    };

    // The value bytes a record of the keyword holds.
    EStatus ValueSize(CCommand& command, std::uint32_t& size);
    // The size of a file of the records kept.
    std::uint32_t RecordsSize() const;
    // The write pass into a file created with `size`; a keyword whose value
    // cannot be read is reported, dropped from the records and `left_out`
    // set, and the file is then discarded for the caller to write again.
    EStatus WriteRecords(IFile& file, std::uint32_t size, bool wide_lengths, bool& left_out);

    IKeywordTable& m_keywords;
    CCommandList& m_list;
    CFlashDriver& m_flash;
    std::vector<SRecord> m_records;
    std::vector<std::uint8_t> m_value;
    EStatus m_keyword_status = STATUS_SUCCESS;
};

}  // namespace NvParameters
