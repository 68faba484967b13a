#include "CEtherCat.h"

namespace EtherCat {

CEtherCat::CEtherCat(CHwInterface& hw, CFieldbusAsciiBuffer& ascii_buffer, CImageLoader& image_loader,
                     CDigitalIoManager* digital_io, std::unique_ptr<Safety::CSafetySystem>& safety_system)
    : CFieldbus(hw, FieldbusTypes::ETHERCAT, CLASS_TEXT),
      m_ascii_buffer(ascii_buffer),
      m_image_loader(image_loader),
      m_digital_io(digital_io),
      m_safety_system(safety_system)
{
}

}  // namespace EtherCat
