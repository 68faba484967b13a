// A feedback connector whose pins are shared with bidirectional digital I/O
// channels. The connector owns the DIOs wired to it and sets up their FPGA
// configuration registers by its mode: the pins serve the feedback device
// plugged in, output the emulated encoder signals, or are handed back to
// the digital I/O keywords.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "EStatus.h"
#include "IConnector.h"

class CCommandList;
class CDigitalIo;
class CDigitalIoManager;
class IFeedbackChannel;
class IFeedbackManager;

class CConnector : public IConnector
{
public:
    enum Mode : std::uint8_t
    {
        MODE_FEEDBACK = 0,
        MODE_EEO = 1,
        MODE_GPIO = 2,
    };
    static constexpr std::uint16_t ID_MODE = 1217;
    static constexpr std::uint16_t ID_EEO_LOOPBACK = 1218;

    // FPGA source codes of a pin (register bits 16 to 20).
    static constexpr std::uint32_t CODE_EEO_A = 6;
    static constexpr std::uint32_t CODE_EEO_B = 8;
    static constexpr std::uint32_t CODE_EEO_Z = 10;
    // Register bits the connectors write directly.
    static constexpr std::uint32_t BIT_OUTPUT = 1u << 7;
    static constexpr std::uint32_t BIT_TERMINATION = 1u << 14;
    static constexpr std::uint32_t BIT_LOOPBACK = 1u << 15;
    // Register parts the firmware owns (CDigitalIo::SetOwnership).
    static constexpr std::uint32_t OWN_NOTHING = 0;
    static constexpr std::uint32_t OWN_OUTPUT = 0x00010000;
    static constexpr std::uint32_t OWN_TERMINATION = 0x01000000;
    static constexpr std::uint32_t OWN_ALL = 0x01010101;

    CConnector(IFeedbackManager& feedbacks, CDigitalIoManager& dios, std::uint8_t number, Mode mode);
    ~CConnector() override;
    CConnector(const CConnector&) = delete;
    CConnector& operator=(const CConnector&) = delete;

    // Collects the DIOs, finds the feedback, observes its type selection and
    // configures every pin; 1 (logged) when something is missing.
    EStatus Initialize() override;
    virtual EStatus ConfigureDio(CDigitalIo& dio) = 0;
    // X#.MODE and X#.EEOLOOPBACK.
    void RegisterCommands(CCommandList& list) override = 0;

    // 11 while the feedback drives an enabled axis.
    EStatus SetMode(std::uint8_t mode);
    // On only in feedback mode; off only when on.
    EStatus SetEeoLoopback(std::uint8_t flag);

    Mode GetMode() const { return m_mode; }
    std::uint8_t GetEeoLoopback() const { return m_eeo_loopback; }
    std::uint8_t GetNumber() const { return m_number; }
    IFeedbackChannel* GetFeedback() const { return m_feedback; }
    const std::vector<CDigitalIo*>& GetDios() const { return m_dios; }
    const std::map<std::uint16_t, std::uint32_t>& GetPinTable() const { return m_pin_table; }

protected:
    // Runs the keyword registration shared by the variants; `instance` is the
    // connector number shown in the names, `max_mode` the highest mode.
    void RegisterModeCommands(CCommandList& list, const char* mode_name, const char* loopback_name,
                              std::uint16_t instance, std::uint8_t max_mode, std::uint8_t default_mode);
    EStatus ConfigureAllDios();
    // The pin's code in the pin table, 0 without one.
    std::uint32_t GetEeoCode(const CDigitalIo& dio) const;
    // The DIO's position in the connector's list (0-based), or -1.
    int IndexOf(const CDigitalIo& dio) const;
    // Direct changes of the pin's register, whatever the channel owns.
    static void WriteBits(CDigitalIo& dio, std::uint32_t mask, std::uint32_t bits);
    // The pin's source through the block's pin selector.
    static void SetSourceCode(CDigitalIo& dio, std::uint32_t code);
    static void SetOutputBit(CDigitalIo& dio, bool output);
    // Encoder output on a pin: the output part owned, an output with its
    // code, the termination bit set for termination 3 (left alone on the
    // third and fourth DIO of the list when `skip_third_and_fourth`).
    void ConfigureEeoPin(CDigitalIo& dio, bool skip_third_and_fourth) const;
    // Termination bit := the channel's termination inversion XOR `condition`.
    static void SetTerminationBit(CDigitalIo& dio, bool condition);

    Mode m_mode;
    std::uint8_t m_eeo_loopback = 0;
    IFeedbackManager& m_feedback_manager;
    CDigitalIoManager& m_dio_manager;
    std::uint8_t m_number;
    std::map<std::uint16_t, std::uint32_t> m_pin_table;
    std::vector<CDigitalIo*> m_dios;
    IFeedbackChannel* m_feedback = nullptr;

private:
    void TellFeedbackOwnership();
    // Cleared when the connector goes: the feedback's observer checks it.
    std::shared_ptr<CConnector*> m_alive;
};
