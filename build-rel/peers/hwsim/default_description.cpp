// Generated from examples/healthy-nt-desktop.json when the build is configured.
#include "peers/hwsim/model/default_description.h"

namespace nrv::hwsim {

const char* DefaultDescriptionText() {
    return R"nrvhwsim({
  "comment": "A healthy Windows NT desktop: two IDE drives with failure prediction (the first with Ultra ATA CRC reporting), ECC memory in three of four sockets, a temperature sensor, a monitor that reports its condition and two CPUs. Nothing is failing.",
  "version": "4.36",
  "system": { "type": "desktop", "serialNumber": "NRV7H2K9" },
  "temperature": { "status": "normal" },
  "coverRemoval": { "year": 1999, "month": 3, "day": 5, "hour": 9, "minute": 30, "second": 0 },
  "cpus": [
    { "status": "normal", "speedMHz": 450, "stepping": 2, "infoByte": 6, "socket": 1,
      "model": "Norvel P450 Processador" },
    { "status": "normal", "speedMHz": 450, "stepping": 2, "infoByte": 6, "socket": 2,
      "model": "Norvel P450 Processador" }
  ],
  "ide": [
    { "present": true, "monitored": true, "status": "normal", "driveLetters": "C:D:",
      "ultraAta": true, "capacityMB": 8063, "failureCode": 0,
      "serialNumber": "WT3F0921", "firmware": "A5.02", "model": "Veltra UD8400" },
    { "present": true, "monitored": true, "status": "normal", "driveLetters": "E:",
      "ultraAta": false, "capacityMB": 4110, "failureCode": 0,
      "serialNumber": "K7H11873", "firmware": "3.10", "model": "Omarin 4300AT" }
  ],
  "memory": [
    { "sizeMB": 64, "formFactor": "DIMM", "speedNs": 10, "serialNumber": "M0A1B2C3", "ecc": "normal" },
    { "sizeMB": 64, "formFactor": "DIMM", "speedNs": 10, "serialNumber": "M0A1B2C4", "ecc": "normal" },
    { "sizeMB": 128, "formFactor": "DIMM", "speedNs": 8, "serialNumber": "M1F0E7D2", "ecc": "normal" },
    { "sizeMB": 0, "ecc": "absent" }
  ],
  "monitors": [
    { "present": true,
      "conditions": { "TMP": "normal", "VTG": "normal", "CRN": "normal",
                      "HDF": "normal", "VDF": "normal", "IOC": "normal" },
      "model": "Norvel V70 Color", "serialNumber": "6C81203417", "manufacturer": "NRV" }
  ]
}
)nrvhwsim";
}

}  // namespace nrv::hwsim
