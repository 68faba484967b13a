// The factory description of a smart feedback adapter ("ParamSfaFactory" in
// the adapter's flash): its identity, board type and FPGA type, and the
// configuration groups of its digital I/O, its feedback channel and its
// encoder output, which start with the adapter's own default records.
#pragma once

#include <cstdint>

#include "CDigitalIoCfgGroup.h"
#include "CEEOCfgGroup.h"
#include "CEdsParameters.h"
#include "CEdsParamsBase.h"
#include "CFeedbackCfgGroup.h"

class CCharBuf;
class CParameterFileWriter;

class CSfaFlashEdsParams : public CEdsParamsBase
{
public:
    static constexpr const char* DEFAULT_MODEL_NUMBER = "VRX7T-SFA-0000000";
    static constexpr std::uint8_t DEFAULT_FAULT_OUTPUT = 9;

    CSfaFlashEdsParams();

    // The set's own parameters first, then the group named before the first
    // dot; anything else is logged (Debug) and skipped.
    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    // Reads (no value text) or sets one parameter by its name; the groups
    // answer the names the set does not hold. 2 when nobody knows the name.
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    // The parameters in list order, then the DigitalIo, Feedback and EEO
    // groups; the first failure ends it.
    EStatus WriteDescription(CParameterFileWriter& writer);

    const CEdsParameterString& BoardSerialNumber() const { return m_board_serial_number; }
    const CEdsParameterString& BoardPartNumber() const { return m_board_part_number; }
    const CEdsParameterString& BoardRevNumber() const { return m_board_rev_number; }
    const CEdsParameterString& ModelNumber() const { return m_model_number; }
    std::uint8_t GetBoardType() const { return m_board_type.GetValue(); }
    std::uint16_t GetFpgaType() const { return m_fpga_type.GetValue(); }

    CDigitalIoCfgGroup& DigitalIo() { return m_digital_io; }
    CFeedbackCfgGroup& Feedback() { return m_feedback; }
    CEEOCfgGroup& Eeo() { return m_eeo; }
    const CDigitalIoCfgGroup& DigitalIo() const { return m_digital_io; }
    const CFeedbackCfgGroup& Feedback() const { return m_feedback; }
    const CEEOCfgGroup& Eeo() const { return m_eeo; }

private:
    CEdsParameterString m_board_serial_number;
    CEdsParameterString m_board_part_number;
    CEdsParameterString m_board_rev_number;
    CEdsParameterString m_model_number;
    CEdsParameterString m_hardware_revision;
    CEdsParameterU8 m_board_type;
    CEdsParameterU16 m_fpga_type;

    CDigitalIoCfgGroup m_digital_io;
    CFeedbackCfgGroup m_feedback;
    CEEOCfgGroup m_eeo;
};
