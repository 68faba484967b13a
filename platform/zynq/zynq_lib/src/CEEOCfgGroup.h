// The emulated encoder outputs of a board, group "EEO": per output its number,
// connector and the I/Os that carry its A, B and Z signals. A refused record
// other than the count empties the list, so a description must give the count
// again before the other parameters.
#pragma once

#include <cstdint>
#include <vector>

#include "CId.h"
#include "CRecordListGroup.h"

struct SEeoConfig
{
    CId Id{1};
    std::uint8_t ConnectorId = 0;
    std::uint8_t AId = 0;  // 0: none
    std::uint8_t BId = 0;
    std::uint8_t ZId = 0;
};

class CEEOCfgGroup : public CRecordListGroup<SEeoConfig>
{
public:
    // Starts with a copy of the owner's records.
    explicit CEEOCfgGroup(const std::vector<SEeoConfig>& initial = {});

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    EStatus WriteGroup(CParameterFileWriter& writer) const;
};
