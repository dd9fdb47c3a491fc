// nrvmachine messageboxes: the message boxes shown on the machine, with their answers.
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/base/codepage.h"
#include "platform/machine/desktop_db.h"
#include "platform/machine/message_box_log.h"
#include "platform/user32/controls/message_box_window.h"
#include "tools/nrvmachine/command.h"
#include "tools/nrvmachine/escaped_text.h"
#include "tools/nrvmachine/notice_format.h"

namespace nrvtool {
namespace {

std::string ButtonName(const nrv::MessageBoxButton& b) {
    std::string name;
    for (const char* c = b.text; *c; ++c)
        if (*c != '&') name += *c;
    return nrv::Cp1252ToUtf8(name);
}

std::string ButtonName(UINT type, int id) {
    for (const auto& b : nrv::MessageBoxButtons(type))
        if (b.id == id) return ButtonName(b);
    return std::to_string(id);
}

// What became of a box: its answer and who gave it, or that it waits (or went unanswered).
std::string State(const nrv::MessageBoxRecord& box) {
    if (box.answer) return ButtonName(box.type, box.answer) + " (" + box.answeredBy + ")";
    if (!box.answeredBy.empty()) return "no answer (" + box.answeredBy + ")";
    if (nrv::desktop::FindTopLevel(box.window)) return "waiting";
    return "no answer (its program ended)";
}

int RunMessageBoxes(const std::vector<std::string>& args) {
    bool json = false;
    for (const auto& a : args) {
        if (a != "--json") throw UsageError("unknown argument " + a + " (messageboxes [--json])");
        json = true;
    }
    auto boxes = nrv::ReadMessageBoxes();
    if (!json && boxes.empty()) std::cout << "no message box was shown\n";
    for (const auto& box : boxes) {
        nlohmann::json buttons = nlohmann::json::array();
        for (const auto& b : nrv::MessageBoxButtons(box.type)) buttons.push_back(ButtonName(b));
        std::string caption = nrv::Cp1252ToUtf8(box.caption), text = nrv::Cp1252ToUtf8(box.text);
        if (json) {
            nlohmann::ordered_json line = {
                {"record", box.record},
                {"time", IsoTimeText(box.timeMicros)},
                {"pid", box.pid},
                {"program", nrv::Cp1252ToUtf8(box.program)},
                {"window", reinterpret_cast<std::uintptr_t>(box.window)},
                {"caption", caption},
                {"text", text},
                {"type", box.type},
                {"buttons", buttons},
                {"answer",
                 box.answer ? nlohmann::json(ButtonName(box.type, box.answer)) : nlohmann::json()},
                {"answerId", box.answer},
                {"answeredBy", box.answeredBy},
                {"state", State(box)}};
            std::cout << line.dump() << "\n";
            continue;
        }
        std::string list;
        for (const auto& b : buttons) list += (list.empty() ? "" : ", ") + b.get<std::string>();
        std::cout << box.record << "  " << IsoTimeText(box.timeMicros) << "  "
                  << nrv::Cp1252ToUtf8(box.program) << " (pid " << box.pid << ")  "
                  << Quoted(caption) << ": " << Quoted(text) << "  [" << list << "]  -> "
                  << State(box) << "\n";
    }
    return 0;
}

const CommandRegistrar kMessageBoxes(
    {"messageboxes", "messageboxes [--json]",
     "Lists the message boxes shown on the machine, oldest first: when, by which\n"
     "program, caption, text, buttons, and the answer with who gave it: default (the\n"
     "machine answers its boxes at once: init --message-boxes answer, or display while\n"
     "no display is attached), test (an answer a\n"
     "test queued), click, key or close (nrvmachine), display (a person at a display);\n"
     "a box of a machine whose boxes wait shows \"waiting\" until it is answered.\n"
     "Every box is also written to its program's standard error.\n\n"
     "  --json   one JSON object a line: record, time, pid, program, window, caption,\n"
     "           text, type (the MB_ flags), buttons, answer (null while none),\n"
     "           answerId, answeredBy, state",
     true, false, RunMessageBoxes, "the message boxes shown on the machine, with their answers"});

}  // namespace
}  // namespace nrvtool
