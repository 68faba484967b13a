#include "CParseBlockFilter.h"

#include "Log.h"

namespace {
constexpr const char* PARSE_BLOCK_FILTER_SOURCE_PATH = "platform/zynq/tessaform/src/parse_blocks/CParseBlockFilter";
}

EStatus CParseBlockFilter::ReadGainTable()
{
    EStatus status = ReadHeader(true, true);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    SetRowSizes();
    constexpr std::uint16_t TEXT_SIZE = KeywordAttributes::NAME_SIZE;
    // The threshold's units index is the low byte of the word written at 33,
    // next to the table keyword's units index; the table keyword's flags,
    // read after it, are ORed over its upper bytes.
    AttributeDescriptors descriptors = {{"TableLength", ParseType::I32, Parameter(28), 0},
                                        {"ThresholdUnitsIndex", ParseType::I32, Setup(33), 0},
                                        {"TransitionModeIndex", ParseType::I32, Parameter(12), 0},
                                        {"TransitionModeKeyword", ParseType::TEXT, Setup(40), TEXT_SIZE},
                                        {"TransitionTime", ParseType::F64, Parameter(16), 0},
                                        {"TransitionTimeKeyword", ParseType::TEXT, Setup(72), TEXT_SIZE}};
    AddOutputKeywordDescriptors(descriptors, Setup(0), OutputKeyword::NO_UNITS_AT_104);
    status = ReadParameters(descriptors);
    if (status == STATUS_SUCCESS) {
        status = ReadKeywordAttributes(Setup(0), {"TableKeyword", "TableUnitsIndex", "isTableNV", "isTableRec",
                                                  "isTableRO", "isTableUnlisted", "isTableInteger", ""});
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::int32_t length = ModelImageBytes::ReadI32(Parameter(28));
    if (length > MAX_TABLE_LENGTH) {
        VRX_LOG(PARSE_BLOCK_FILTER_SOURCE_PATH, Log::Thread, Log::Error, "Trucating gain table from '%d' to '%d'", length,
                MAX_TABLE_LENGTH);
        length = MAX_TABLE_LENGTH;
    } else if (length < MIN_TABLE_LENGTH) {
        VRX_LOG(PARSE_BLOCK_FILTER_SOURCE_PATH, Log::Thread, Log::Error, "Adjusting gain table minimum from '%d' to '%d'", length,
                MIN_TABLE_LENGTH);
        length = MIN_TABLE_LENGTH;
    }
    ModelImageBytes::WriteI32(Parameter(28), length);
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(length);
    ModelImageBytes::WriteU32(Parameter(40), AddTable(bytes));
    ModelImageBytes::WriteU32(Parameter(44), AddTable(bytes));
    return STATUS_SUCCESS;
}
