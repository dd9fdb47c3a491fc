// The Win32 build's form of the version resource a module carries: its VERSIONINFO resource,
// which nrvrc writes from the same NRV_VERSION_RESOURCE text of the module's source, so the
// macro itself leaves nothing in the code.
#pragma once

#define NRV_VERSION_RESOURCE(json) static_assert(sizeof(json) > 1, "a version resource")
