// The asset information of a local alert window: a few lines ("\n" between them, none after the
// last) that describe the item that raised the alert, from its filled device record.
#pragma once

#include <string>

#include "agent/devices/battery_info.h"
#include "agent/devices/ide_drive_info.h"
#include "agent/devices/memory_module_info.h"
#include "agent/devices/monitor_info.h"
#include "agent/devices/pc_card_info.h"
#include "agent/devices/processor_info.h"
#include "agent/devices/scsi_drive_info.h"
#include "platform/include/wintypes.h"

// The socket word of a module that could not be identified: no record is read.
inline constexpr WORD kUnknownMemorySocket = 0xFFFF;

// Error number, location, model, capacity, serial number, firmware, system serial number.
std::string FormatIdeDriveInfo(const CIdeDriveInfo& drive);
std::string FormatScsiDriveInfo(const CScsiDriveInfo& drive);
// Socket number (socket + 1), serial number, type, size.
std::string FormatMemoryModuleInfo(const CMemoryModuleInfo& module, WORD socket);
// Error code list of the condition bits (1 "TMP", 2 "VTG", 4 "CRN", 8 "HDF", 16 "VDF",
// 32 "IOC"), serial number, model, manufacturer.
std::string FormatMonitorInfo(const CMonitorInfo& monitor, DWORD conditionBits);
// Model, speed, stepping ("0x%2X"), socket, system serial number.
std::string FormatProcessorInfo(const CProcessorInfo& processor);
// Battery number (index + 1), lost capacity when asked for, serial number, system serial number.
std::string FormatBatteryInfo(const CBatteryInfo& battery, bool withLostCapacity);
// Manufacturer, product, slot.
std::string FormatPcCardInfo(const CPcCardInfo& card);
