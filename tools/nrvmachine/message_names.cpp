#include "tools/nrvmachine/message_names.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/codepage.h"
#include "platform/include/user_messages.h"
#include "platform/machine/desktop_db.h"
#include "tools/nrvmachine/command.h"

namespace nrvtool {

UINT MessageFromArgument(const std::string& argument) {
    if (argument.empty()) throw UsageError("the message is empty");
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(argument.c_str(), &end, 0);
    bool numeric = argument[0] >= '0' && argument[0] <= '9' && end && *end == '\0';
    if (numeric) {
        if (errno != 0 || n > 0xFFFFFFFFull)
            throw UsageError("message number out of range: " + argument);
        return static_cast<UINT>(n);
    }
    std::string name;
    if (!nrv::Utf8ToCp1252(argument, name))
        throw UsageError("the message name has characters outside Windows-1252: " + argument);
    UINT message = RegisterWindowMessage(name.c_str());
    if (!message) throw CommandError("cannot register the message " + argument);
    return message;
}

std::string RegisteredNameUtf8(UINT message) {
    std::string name;
    if (!nrv::desktop::RegisteredMessageName(message, name)) return {};
    return nrv::Cp1252ToUtf8(name);
}

std::string DescribeMessage(UINT message) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%04X", message);
    std::string name = RegisteredNameUtf8(message);
    return name.empty() ? std::string(number) : "\"" + name + "\" (" + number + ")";
}

}  // namespace nrvtool
