// The data observer that feeds a keyword's value into the model cells linked
// to it: after each successful write of the keyword every cell receives the
// value converted to the cell's own type, and, once any link supplied an
// after-write function, every recorded function runs after the stores.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "CCommandDataObserver.h"

namespace Tessaform {

class CTessaformDataObserverSetter : public CCommandDataObserver
{
public:
    static constexpr const char* ASSERT_PATH = "base/src/Tessaform/CTessaformDataObserverSetter";

    // Stores one value into one cell: the conversion chosen for the target
    // when it was added (the element index and count matter to array cells).
    using StoreFunction = void (*)(void* cell, UObjectData value, std::uint16_t index, std::int32_t count);
    // The conversion-and-store function in force, bound to its observer: one
    // per (keyword type, cell type) pair and variant when every target has the
    // same conversion, else a loop over the targets' own conversions.
    using TranslateFunction = void (*)(CTessaformDataObserverSetter&, UObjectData, CIndex);

    struct STarget
    {
        void* cell = nullptr;
        std::uint8_t type = 0;
        StoreFunction store = nullptr;
    };

    explicit CTessaformDataObserverSetter(std::uint8_t data_type);
    ~CTessaformDataObserverSetter() override;
    CTessaformDataObserverSetter(const CTessaformDataObserverSetter&) = delete;
    CTessaformDataObserverSetter& operator=(const CTessaformDataObserverSetter&) = delete;

    // Runs while the models are linked (main). Records the cell with the
    // conversion for its own type (a target without a type takes the
    // observer's first one), and the callback when it and its argument are
    // given. A keyword type that is no number, or an array cell of another
    // type than the elements, throws AssertException; the target stays
    // recorded and is never written.
    void AddTarget(void* cell, std::uint8_t signal_type, std::function<void(void*)> callback,
                   void* argument) override;
    // Runs on the thread that wrote the keyword (service_thread for command
    // lines): stores the value into every cell in the order they were added,
    // then calls the recorded callbacks.
    void OnDataWritten(UObjectData value, CIndex index) override;
    // The array behind an array keyword moved: the first target at the old
    // address takes the new one and every target now holds last - first + 1
    // elements. 2 when no target is at the old address.
    EStatus SetIndexRange(std::uint16_t first, std::uint16_t last, void* old_cell, void* new_cell) override;

    std::uint8_t GetDataType() const { return m_data_type; }
    std::uint8_t GetSignalType() const { return m_signal_type; }
    std::int32_t GetElementCount() const { return m_element_count; }
    const std::vector<STarget>& GetTargets() const { return m_targets; }

    // The conversion from a keyword type to a cell type; null for pairs that
    // have none (a scalar keyword on a cell that is no number).
    static StoreFunction SelectStore(std::uint8_t data_type, std::uint8_t cell_type);

private:
    void SetupTranslateFunction();
    void SetupTranslateFunctionNoReconfigure();
    void InstallTranslateFunction(bool reconfigure);
    void RunCallbacks() const;
    friend struct CTranslate;

    std::vector<STarget> m_targets;
    std::uint8_t m_signal_type = 0;
    std::uint8_t m_data_type;
    std::vector<std::pair<std::function<void(void*)>, void*>> m_write_callbacks;
    TranslateFunction m_translate_function = nullptr;
    std::int32_t m_element_count = 1;
};

}  // namespace Tessaform
