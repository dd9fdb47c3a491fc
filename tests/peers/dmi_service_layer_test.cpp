// The machine's DMI service layer: the answers it composes, and the libraries talking to it on a
// running machine - answers written before the response callback, the DMI 2.0 client calls, a
// machine without a service layer, and an answer that comes after the library was freed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "peers/dmi/model/dmi_description.h"
#include "peers/dmi/model/dmi_wire.h"
#include "peers/dmi/servicelayer/service_layer_answers.h"
#include "platform/include/machine_time.h"
#include "platform/include/modules.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/test_machine.h"

namespace {

using namespace nrvpeer::dmi;

std::vector<std::uint8_t> Block(std::uint32_t command, std::size_t length, std::uint32_t handle,
                                std::uint32_t answerLength, std::uint32_t componentId) {
    std::vector<std::uint8_t> b(length, 0);
    PutWord(b, 0, kDmiLevelCheck);
    PutWord(b, kBlockCommand, command);
    PutWord(b, kBlockLength, static_cast<std::uint32_t>(length));
    PutWord(b, kBlockHandle, handle);
    PutWord(b, kBlockAnswerLength, answerLength);
    if (length == kListBlockLength) PutWord(b, kBlockComponentId, componentId);
    return b;
}

std::string DmiStringAt(const std::vector<std::uint8_t>& buffer, std::uint32_t offset) {
    std::uint32_t size = WordAt(buffer.data(), offset);
    return std::string(reinterpret_cast<const char*>(buffer.data()) + offset + 4, size);
}

std::uint32_t Word(const CommandAnswer& a, std::uint32_t offset) {
    for (auto [at, value] : a.blockWords)
        if (at == offset) return value;
    return 0xDEADBEEF;
}

DmiDescription FiveComponents() {
    DmiDescription d;
    d.components = {"A", "B", "Norvel Instrumentation", "D", "E"};
    d.componentsPerAnswer = 2;
    return d;
}

TEST(DmiServiceLayerAnswers, RegistrationGivesTheStringsAndAHandle) {
    DmiDescription d;
    d.version = "DMI 1.1";
    d.description = "Service layer";
    ServiceLayerState state = StartingState(d);
    CommandAnswer a = AnswerCommand(d, state, Block(kDmiRegisterCommand, 72, 0, 4000, 0));
    ASSERT_EQ(a.status, kDmiOk);
    EXPECT_EQ(DmiStringAt(a.answer, WordAt(a.answer.data(), 0)), "DMI 1.1");
    EXPECT_EQ(DmiStringAt(a.answer, WordAt(a.answer.data(), 4)), "Service layer");
    EXPECT_EQ(state.managementHandles.count(WordAt(a.answer.data(), 8)), 1u);
}

TEST(DmiServiceLayerAnswers, TheWalkMovesOnUntilTheListIsComplete) {
    DmiDescription d = FiveComponents();
    ServiceLayerState state = StartingState(d);
    std::uint32_t handle = WordAt(
        AnswerCommand(d, state, Block(kDmiRegisterCommand, 72, 0, 4000, 0)).answer.data(), 8);
    struct Step {
        std::uint32_t command, id, count, more, next;
        std::vector<std::string> names;
    } steps[] = {{kDmiListFirstCommand, 1, 2, 1, 3, {"A", "B"}},
                 {kDmiListNextCommand, 3, 2, 1, 5, {"Norvel Instrumentation", "D"}},
                 {kDmiListNextCommand, 5, 1, 0, 6, {"E"}}};
    for (const Step& s : steps) {
        CommandAnswer a = AnswerCommand(d, state, Block(s.command, 80, handle, 8000, s.id));
        ASSERT_EQ(a.status, kDmiOk);
        EXPECT_EQ(Word(a, kBlockComponentCount), s.count);
        EXPECT_EQ(Word(a, kBlockMoreFollow), s.more);
        EXPECT_EQ(Word(a, kBlockComponentId), s.next);
        for (std::size_t i = 0; i < s.names.size(); ++i)
            EXPECT_EQ(DmiStringAt(a.answer, WordAt(a.answer.data(), i * 28 + 8)), s.names[i]);
    }
}

TEST(DmiServiceLayerAnswers, MisbehaviourAndRefusals) {
    DmiDescription d = FiveComponents();
    ServiceLayerState state = StartingState(d);
    EXPECT_EQ(AnswerCommand(d, state, Block(kDmiListFirstCommand, 80, 77, 8000, 1)).status,
              kDmiBadHandle);
    EXPECT_EQ(AnswerCommand(d, state, Block(kDmiRegisterCommand, 80, 0, 4000, 0)).status,
              kDmiBadCommand);
    auto wrongLevel = Block(kDmiRegisterCommand, 72, 0, 4000, 0);
    PutWord(wrongLevel, 0, 0x12345678);
    EXPECT_EQ(AnswerCommand(d, state, wrongLevel).status, kDmiBadCommand);

    d.endlessWalk = true;
    std::uint32_t handle = WordAt(
        AnswerCommand(d, state, Block(kDmiRegisterCommand, 72, 0, 4000, 0)).answer.data(), 8);
    CommandAnswer endless =
        AnswerCommand(d, state, Block(kDmiListNextCommand, 80, handle, 8000, 3));
    EXPECT_EQ(Word(endless, kBlockMoreFollow), 1u);
    EXPECT_EQ(Word(endless, kBlockComponentId), 3u);

    d.endlessWalk = false;
    d.badOffsets = true;
    CommandAnswer reg = AnswerCommand(d, state, Block(kDmiRegisterCommand, 72, 0, 4000, 0));
    EXPECT_GE(WordAt(reg.answer.data(), 0), 4000u);
    CommandAnswer list = AnswerCommand(d, state, Block(kDmiListFirstCommand, 80, handle, 8000, 1));
    EXPECT_GE(WordAt(list.answer.data(), 8), 8000u);
    EXPECT_GT(Word(list, kBlockComponentCount) * kComponentEntryLength, 8000u);
}

TEST(DmiServiceLayerAnswers, RegistrationOfClientsFailsTheDescribedNumberOfTimes) {
    DmiDescription d;
    d.registerFailures = 2;
    d.clientVersion = "DMI 2.0";
    ServiceLayerState state = StartingState(d);
    std::vector<std::uint8_t> body;
    EXPECT_EQ(RegisterClient(state, body), kDmiRefused);
    EXPECT_EQ(RegisterClient(state, body), kDmiRefused);
    ASSERT_EQ(RegisterClient(state, body), kDmiOk);
    std::uint32_t handle = WordAt(body.data(), 0);
    ASSERT_EQ(ClientVersion(d, state, handle, body), kDmiOk);
    EXPECT_EQ(DmiStringAt(body, 0), "DMI 2.0");
    EXPECT_EQ(UnregisterClient(state, handle), kDmiOk);
    EXPECT_EQ(ClientVersion(d, state, handle, body), kDmiBadHandle);
}

TEST(DmiDescriptionFile, RefusesWhatIsNotADescription) {
    const char* bad[] = {"[]",
                         R"({"program": "OTHER.EXE"})",
                         R"({"components": "A"})",
                         R"({"componentsPerAnswer": 0})",
                         R"({"answerDelayMs": -1})",
                         R"({"colour": "blue"})",
                         R"({"neverAnswers": 1})",
                         R"({"description": "Camada \u4e2d"})",
                         R"({"components": ["ok", "\u20ac\u2603"]})"};
    for (const char* text : bad)
        EXPECT_THROW(ParseDmiDescription(text), DmiDescriptionError) << text;
    EXPECT_EQ(ParseDmiDescription("{}").program, "WIN32SL.EXE");
}

TEST(DmiDescriptionFile, TextsAreInTheCodePageAndBackInUtf8InTheFile) {
    const std::string file =
        R"({"description": "Camada de serviço DMI de teste", "components": ["Módulo €"]})";
    DmiDescription d = ParseDmiDescription(file);
    EXPECT_EQ(d.description, "Camada de servi\xE7o DMI de teste");
    EXPECT_EQ(d.components, std::vector<std::string>{"M\xF3"
                                                     "dulo \x80"});
    const Json back = DmiDescriptionToJson(d);
    EXPECT_EQ(back["description"], "Camada de serviço DMI de teste");
    EXPECT_EQ(back["components"][0], "Módulo €");
    // 255 bytes in the code page, though more in UTF-8.
    std::string cedillas;
    for (int i = 0; i < 128; ++i) cedillas += "ç";
    EXPECT_NO_THROW(
        ParseDmiDescription(R"({"version": ")" + std::string(127, 'a') + cedillas + "\"}"));
}

// ---- The libraries and the running service layer ----

using InvokeFn = DWORD(WINAPI*)(void*);

std::atomic<int> g_callbacks{0};
std::atomic<void*> g_lastBlock{nullptr};
void WINAPI CountResponse(void* block) {
    g_lastBlock = block;
    ++g_callbacks;
}

std::string WriteDescription(const std::filesystem::path& dir, const std::string& json) {
    auto path = dir / "dmi.json";
    std::ofstream(path) << json;
    return path.string();
}

// A Windows 98 machine whose service layer (a boot program there) is described by JSON.
class RunningServiceLayer : public ::testing::Test {
protected:
    void Boot(const std::string& json) {
        dir_ = nrvtest::MakeTempDir("dmi");
        machine_ = std::make_unique<nrvtest::TestMachine>(
            std::vector<std::string>{"--platform", "win98", "--dmi", WriteDescription(dir_, json)});
        ASSERT_EQ(machine_->Tool({"boot"}).exitCode, 0);
        // The service layer listens once it has started.
        int fd = -1;
        for (int i = 0; i < 100000 && fd < 0; ++i) fd = ConnectToServiceLayer();
        ASSERT_GE(fd, 0) << "the service layer did not start";
        close(fd);
        g_callbacks = 0;
    }
    void TearDown() override {
        if (machine_) machine_->Tool({"shutdown"});
        machine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // The registration block as a manager fills it, pointing at ANSWER.
    static std::vector<std::uint8_t> RegistrationFor(std::vector<std::uint8_t>& answer) {
        auto b = Block(kDmiRegisterCommand, 72, 0, static_cast<std::uint32_t>(answer.size()), 0);
        void* address = answer.data();
        std::memcpy(b.data() + kBlockAnswerAddress, &address, sizeof address);
        void (*callback)(void*) = CountResponse;
        std::memcpy(b.data() + kBlockCallback, &callback, sizeof callback);
        return b;
    }

    static void AwaitCallbacks(int n) {
        for (long i = 0; i < 100000000 && g_callbacks < n; ++i) std::this_thread::yield();
    }

    std::filesystem::path dir_;
    std::unique_ptr<nrvtest::TestMachine> machine_;
};

TEST_F(RunningServiceLayer, AnswersBeforeTheCallbackAndWalksTheComponents) {
    Boot(R"({"version": "DMI 1.1", "components": ["A", "Norvel X"], "componentsPerAnswer": 1})");
    HMODULE library = LoadLibrary("DMIAPI32.DLL");
    ASSERT_NE(library, nullptr);
    auto invoke = reinterpret_cast<InvokeFn>(GetProcAddress(library, "DmiInvoke"));
    ASSERT_NE(invoke, nullptr);
    std::vector<std::uint8_t> answer(4000, 0);
    auto reg = RegistrationFor(answer);
    ASSERT_EQ(invoke(reg.data()), kDmiOk);
    AwaitCallbacks(1);
    ASSERT_EQ(g_callbacks, 1);
    EXPECT_EQ(g_lastBlock.load(), reg.data());
    EXPECT_EQ(DmiStringAt(answer, WordAt(answer.data(), 0)), "DMI 1.1");
    std::uint32_t handle = WordAt(answer.data(), 8);

    std::vector<std::uint8_t> listAnswer(8000, 0);
    auto list = Block(kDmiListFirstCommand, 80, handle, 8000, 1);
    void* address = listAnswer.data();
    std::memcpy(list.data() + kBlockAnswerAddress, &address, sizeof address);
    ASSERT_EQ(invoke(list.data()), kDmiOk);
    AwaitCallbacks(2);
    ASSERT_EQ(g_callbacks, 2);  // the manager's callback serves its list commands too
    EXPECT_EQ(WordAt(list.data(), kBlockComponentCount), 1u);
    EXPECT_EQ(WordAt(list.data(), kBlockMoreFollow), 1u);
    EXPECT_EQ(WordAt(list.data(), kBlockComponentId), 2u);
    EXPECT_EQ(DmiStringAt(listAnswer, WordAt(listAnswer.data(), 8)), "A");
    FreeLibrary(library);
}

TEST_F(RunningServiceLayer, AnAnswerAfterTheLibraryIsFreedWritesNothing) {
    Boot(R"({"answerDelayMs": 60000})");
    nrv::MakeMachineClockVirtual(nrv::MachineNowMicros());
    HMODULE library = LoadLibrary("DMIAPI32.DLL");
    auto invoke = reinterpret_cast<InvokeFn>(GetProcAddress(library, "DmiInvoke"));
    std::vector<std::uint8_t> answer(4000, 0xAA);
    auto reg = RegistrationFor(answer);
    ASSERT_EQ(invoke(reg.data()), kDmiOk);
    ASSERT_TRUE(FreeLibrary(library));  // its detach ends the wait for the answer
    EXPECT_EQ(GetModuleHandle("DMIAPI32.DLL"), nullptr) << "the library is still loaded";
    nrv::AdvanceVirtualMicros(120'000'000);  // the service layer answers now, to nobody
    // A later command, answered at once, comes back after the late one was sent.
    ASSERT_EQ(machine_->Tool({"dmi", "set", "answerDelayMs", "0"}).exitCode, 0);
    library = LoadLibrary("DMIAPI32.DLL");
    invoke = reinterpret_cast<InvokeFn>(GetProcAddress(library, "DmiInvoke"));
    std::vector<std::uint8_t> second(4000, 0);
    auto again = RegistrationFor(second);
    ASSERT_EQ(invoke(again.data()), kDmiOk);
    AwaitCallbacks(1);
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(g_lastBlock.load(), again.data());
    EXPECT_EQ(answer, std::vector<std::uint8_t>(4000, 0xAA));
    FreeLibrary(library);
}

TEST_F(RunningServiceLayer, ClientLibraryRegistersAfterTheDescribedFailures) {
    Boot(R"({"clientVersion": "DMI 2.0 Client", "registerFailures": 3})");
    HMODULE library = LoadLibrary("WCDMI.DLL");
    ASSERT_NE(library, nullptr);
    auto reg = reinterpret_cast<ULONG(WINAPI*)(ULONG*)>(GetProcAddress(library, "DmiRegister"));
    ULONG handle = 0;
    for (int i = 0; i < 3; ++i) EXPECT_NE(reg(&handle), 0u);
    ASSERT_EQ(reg(&handle), 0u);
    struct DmiString {
        ULONG size;
        char* body;
    };
    auto version = reinterpret_cast<ULONG(WINAPI*)(ULONG, DmiString**, DmiString**, void**)>(
        GetProcAddress(library, "DmiGetVersion"));
    DmiString *level = nullptr, *text = nullptr;
    void* types = nullptr;
    ASSERT_EQ(version(handle, &level, &text, &types), 0u);
    EXPECT_EQ(std::string(level->body, level->size), "DMI 2.0 Client");
    reinterpret_cast<ULONG (*)(DmiString*, ULONG)>(GetProcAddress(library, "DmiFreeString"))(level,
                                                                                             0);
    reinterpret_cast<ULONG (*)(DmiString*, ULONG)>(GetProcAddress(library, "DmiFreeString"))(text,
                                                                                             0);
    reinterpret_cast<ULONG (*)(void*, ULONG)>(GetProcAddress(library, "DmiFreeFileTypeList"))(types,
                                                                                              0);
    EXPECT_EQ(
        reinterpret_cast<ULONG(WINAPI*)(ULONG)>(GetProcAddress(library, "DmiUnregister"))(handle),
        0u);
    FreeLibrary(library);
}

TEST(DmiWithoutServiceLayer, NobodyAnswers) {
    nrvtest::TestMachine m({"--platform", "win98"});
    ASSERT_EQ(m.Tool({"boot"}).exitCode, 0);
    HMODULE library = LoadLibrary("DMIAPI32.DLL");
    ASSERT_NE(library, nullptr);
    auto invoke = reinterpret_cast<InvokeFn>(GetProcAddress(library, "DmiInvoke"));
    std::vector<std::uint8_t> block = Block(kDmiRegisterCommand, 72, 0, 0, 0);
    EXPECT_EQ(invoke(block.data()), kDmiNoServiceLayer);
    FreeLibrary(library);
    EXPECT_NE(m.Tool({"dmi", "show"}).exitCode, 0);
    m.Tool({"shutdown"});
}

}  // namespace
