// NRVPCCRD.DLL: the PC Card power library. Switching a slot's power changes the machine's
// hardware description, so the hardware interface library sees the card powered off.
#include "peers/hwsim/model/pc_card_power.h"
#include "platform/include/nrv/machine_dll.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/include/wintypes.h"

NRV_VERSION_RESOURCE(R"({"Translation": [[1046, 1252]],
  "StringFileInfo": {"041604E4": {"FileVersion": "1.10",
                                  "FileDescription": "Controle de energia da Placa PC",
                                  "OriginalFilename": "NRVPCCRD.DLL"}}})");

NRV_DLL_STATELESS_ENTRY()

// Slot as users count it (0, 1, ...); state 1 powers the card on, 2 off. Returns 0 when the slot
// is in that state afterwards.
NRV_DLL_EXPORT DWORD WINAPI PCCardSetPowerState(BYTE slot, DWORD state) {
    return nrv::hwsim::SetPcCardPowerState(slot, state);
}
