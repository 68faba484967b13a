// The digital inputs, outputs and bidirectional channels of one FPGA
// digital-I/O block: it builds the channels from the board description,
// keeps the bit rearrangers and the output-source words, publishes the
// channel-number lists and registers the DIN, DOUT, DIO and FBUS.DOUT keywords.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CBitRearranger.h"
#include "CDigitalIo.h"
#include "CFpgaDigitalIO.h"
#include "EStatus.h"
#include "EnumDescription.h"

class CCommandList;
class CDigitalIoCfgGroup;

class CDigitalIoManager
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/CDigitalIoManager";
    // Input-source numbers of the DIOs start here (DIO n is 100 + n).
    static constexpr std::uint8_t DIO_SOURCE_OFFSET = 100;
    static constexpr std::uint8_t NO_ENABLE_BIT = 255;

    // The words through which the output sources drive the outputs; bit n - 1
    // stands for channel n.
    struct SOutputWords
    {
        std::uint32_t user_states = 0;
        std::uint32_t user_mask = 0xFFFFFFFFu;
        std::uint32_t action_states = 0;
        std::uint32_t action_mask = 0;
        std::uint32_t drive_word = 0;
        std::uint32_t drive_mask = 0;
        std::uint32_t fieldbus_mask = 0;
        std::uint32_t fieldbus_states = 0;
        std::uint32_t source4_mask = 0;
        std::uint32_t source4_states = 0;
        std::uint32_t source5_mask = 0;
        std::uint32_t source5_states = 0;
    };

    // FPGA bit to channel number - 1 for inputs, outputs and DIOs, and the
    // block's cyclic words.
    struct SRearrangerSet
    {
        CBitRearranger inputs;
        CBitRearranger outputs;
        CBitRearranger dios;
        CFpgaDigitalIO fpga;
    };

    using ChannelList = std::vector<std::unique_ptr<CDigitalIo>>;
    using NumberList = std::shared_ptr<const std::vector<std::uint8_t>>;

    CDigitalIoManager(const CFpgaDigitalIO& fpga, std::uint8_t enable_bit, std::uint32_t enable_config);
    ~CDigitalIoManager();
    CDigitalIoManager(const CDigitalIoManager&) = delete;
    CDigitalIoManager& operator=(const CDigitalIoManager&) = delete;

    // Builds one channel per usable item; 1 when the group has no items.
    EStatus CreateDigitalIos(const CDigitalIoCfgGroup& group);
    void RegisterCommands(CCommandList& list);

    SOutputWords& GetOutputWords() { return m_words; }
    const SOutputWords& GetOutputWords() const { return m_words; }
    const EnumDescription& GetInputSourceDescription() const { return m_input_sources_description; }
    SRearrangerSet& GetRearrangers() { return *m_rearrangers; }
    const CBitRearranger& GetOutputRearranger() const { return m_output_rearranger; }
    const ChannelList& GetInputs() const { return m_inputs; }
    const ChannelList& GetOutputs() const { return m_outputs; }
    const ChannelList& GetDios() const { return m_dios; }
    // The published lists; none before CreateDigitalIos built them.
    NumberList GetInputNumbers() const { return m_input_numbers; }
    NumberList GetInputSources() const { return m_input_sources; }
    NumberList GetOutputNumbers() const { return m_output_numbers; }
    NumberList GetDioNumbers() const { return m_dio_numbers; }
    std::uint8_t GetDefaultFaultOutput() const { return m_default_fault_output; }
    std::uint8_t GetEnableBit() const { return m_enable_bit; }
    // The channel with that number, or none.
    CDigitalIo* FindOutput(std::uint32_t number) const;
    CDigitalIo* FindDio(std::uint32_t number) const;
    // Gives every DIO whose description names no connector this one: the
    // smart feedback adapter puts its own DIOs on its connector 41 after
    // building its manager's channels.
    void AssignConnectorToDios(std::uint8_t connector);

    // The default source of DOUTn: 1 for the board's fault output.
    std::uint8_t GetDefaultOutputSource(const CDigitalIo& output) const;
    // The sources DOUT#.SOURCE and DIO#.SOURCE take now (100 only while a
    // special user role is active).
    std::vector<std::uint8_t> AllowedSources(const CDigitalIo& channel) const;

    EStatus SetFieldbusStates(std::uint32_t value);
    std::uint32_t GetFieldbusStates() const;

private:
    bool IsSpecialRoleActive() const;
    void RegisterInputCommands(CCommandList& list, CDigitalIo& input);
    void RegisterOutputCommands(CCommandList& list, CDigitalIo& output);
    void RegisterDioCommands(CCommandList& list, CDigitalIo& dio);

    SOutputWords m_words;
    EnumDescription m_input_sources_description;
    std::unique_ptr<SRearrangerSet> m_rearrangers;
    ChannelList m_inputs;
    ChannelList m_outputs;
    ChannelList m_dios;
    CFpgaDigitalIO m_fpga;
    CBitRearranger m_output_rearranger;
    NumberList m_input_numbers;
    NumberList m_input_sources;
    NumberList m_output_numbers;
    NumberList m_dio_numbers;
    CCommandList* m_command_list = nullptr;
    std::uint8_t m_default_fault_output = 0;
    std::uint8_t m_enable_bit;
};
