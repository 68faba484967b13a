#include "Tessaform/CModel.h"

namespace Tessaform {

namespace {
CTessaformDrive* g_host = nullptr;
}  // namespace

CModel::CModel(std::uint8_t slot, CTessaformDrive* host) : m_slot(slot) { g_host = host; }

CModel::~CModel() = default;

CTessaformDrive* CModel::GetHost() { return g_host; }

}  // namespace Tessaform
