// Fills the fieldbus parameter table from the board: a block of rows that
// every drive has, then rows that depend on the board's type, inputs and
// outputs, feedbacks, brakes, connectors, encoder-emulation channels,
// capture channels, adapters, safety option, power board and PWM outputs.
#pragma once

#include <cstdint>
#include <vector>

#include "CEEOCfgGroup.h"
#include "CFieldbusTable.h"

class CSystemInfo;

// The constant part of one row: its parameter number and cyclic descriptor.
// A row repeated over the elements of a list gives the number of element 1.
struct FieldbusParameterRecord
{
    std::uint16_t number = 0;
    FieldbusCyclicInfo cyclic;
};

// The record of element `instance` (from 1): number + instance - 1, the same
// descriptor.
FieldbusParameterRecord RecordForInstance(const FieldbusParameterRecord& record, std::uint16_t instance);

// The board values the table depends on, taken from the system information.
struct SFieldbusBoard
{
    struct SDigitalIo
    {
        std::uint8_t number = 0;
        // 1 input, 2 output, 3 bidirectional.
        std::uint8_t kind = 0;
    };

    std::uint8_t board_type = 0;
    std::uint8_t fieldbus_type = 0;
    std::uint8_t axis_count = 0;
    std::uint8_t brake_count = 0;
    std::vector<std::uint8_t> analog_inputs;
    std::vector<std::uint8_t> analog_outputs;
    std::vector<SDigitalIo> digital_io;
    std::vector<std::uint16_t> feedbacks;
    // Feedbacks 1 to this count get the monitor rows.
    std::uint8_t monitored_feedbacks = 0;
    bool connector_2 = false;
    bool connector_5 = false;
    bool connector_22 = false;
    bool connector_23 = false;
    bool connector_55 = false;
    bool connector_56 = false;
    // The encoder-emulation channels (the control board's, then one per
    // smart feedback adapter), each as its description gives it.
    std::vector<SEeoConfig> encoder_outputs;
    std::uint8_t capture_count = 0;
    std::uint8_t adapter_count = 0;
    // Bit 0: safe motion monitor; bit 1: pass-through-plus card.
    std::uint16_t safety_option = 0;
    // 0xFFFF: the power board gives none.
    std::uint16_t vbus_scale = 0xFFFF;
    // The power board has a temperature sensor of kind 3 (regeneration).
    bool regen_temperature_sensor = false;
    std::uint8_t pwm_count = 0;
};

// The board values of a started drive's system information; `pwm_count` is
// the hardware interface's PWM output count.
SFieldbusBoard FieldbusBoardFrom(CSystemInfo& info, std::uint8_t pwm_count);

// Replaces the table's contents by the rows of the board, unsorted.
void BuildFieldbusParameterTable(CFieldbusTable& table, const SFieldbusBoard& board);

// True when a's parameter number is below b's.
bool CompareParameterNumber(const FieldbusParameter& a, const FieldbusParameter& b);

// Sorts the whole table by parameter number; rows with the same number stand
// in no defined order.
void SortFieldbusTable(CFieldbusTable& table);
