// A described drive started in process whose object dictionary the test
// reads and writes directly, as the SDO server would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "BuildModelStringList.h"
#include "CCanOpenStack.h"
#include "CDriveCore.h"
#include "CObjectDictionary.h"
#include "CmdStatus.h"
#include "DescribedTelnetDrive.h"

class DescribedDictionaryTest : public ::testing::Test, public DescribedTelnetDrive
{
protected:
    void TearDown() override
    {
        if (m_drive) {
            StopDescribed();
        }
    }
    CCanOpenStack& Stack() { return dynamic_cast<EtherCat::CEtherCat&>(*m_drive->Core().GetFieldbus()).GetStack(); }
    CanOpen::CObjectDictionary& Dictionary() { return Stack().GetObjectDictionary(); }
    CanOpen::CObject* Find(std::uint16_t index, std::uint8_t sub_index) { return Dictionary().Find(index, sub_index); }
    // The value an SDO read of the object answers: its value, or the status
    // of a failed read.
    std::string Read(std::uint16_t index, std::uint8_t sub_index)
    {
        const CanOpen::CObject* object = Find(index, sub_index);
        if (object == nullptr) {
            return "Error: [0002] Data Not Found";
        }
        std::int64_t value = 0;
        const EStatus status = object->ReadValue(value);
        return status == STATUS_SUCCESS ? std::to_string(value) : "status " + std::to_string(status);
    }
    // The first model of the model list.
    static std::string Model() { return BuildModelStringList().front(); }
};
