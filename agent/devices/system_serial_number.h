// The computer's serial number, printed beside the device data of alerts.
#pragma once

#include <string>

// The text the library wrote, as stored; the request's result is not examined, so a failed
// request gives whatever it wrote, and an empty text when it wrote nothing.
std::string GetSystemSerialNumber();
