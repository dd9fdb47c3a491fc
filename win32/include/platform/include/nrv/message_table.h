// The Win32 build's form of a module's message table: its MESSAGETABLE resource, which nrvrc
// writes from the same NRV_MESSAGE_TABLE text of the module's source.
#pragma once

#define NRV_MESSAGE_TABLE(json) static_assert(sizeof(json) > 1, "a message table")
