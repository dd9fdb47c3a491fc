// The machine's web agent: registered by `init --web-agent`, started at boot, serving the
// diagnostics page to a real HTTP client on the loopback interface, ended by the shut-down.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/include/nrv/extensions.h"
#include "platform/include/registry.h"
#include "tests/support/background_program.h"
#include "tests/support/hardware_description.h"
#include "tests/support/payload_library.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

constexpr const char* kPage = "/DMIAGENT/ALRTDIAG.HTM";

std::string UrlValue(const char* snapin) {
    HKEY key = nullptr;
    std::string path = std::string("Software\\Norvel\\Norvel Web Snapin\\") + snapin;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    char buffer[256] = {};
    DWORD size = sizeof buffer, type = 0;
    LONG r = RegQueryValueEx(key, "URL", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_SZ ? buffer : "(no value)";
}

// Tells the DMI event library of an alert, as the agent's dispatcher does.
void SendDmiEvent(DWORD type, DWORD argument) {
    nrvtest::PayloadLibrary dll("NRVDMIEV.DLL");
    EXPECT_TRUE(dll.Export<BOOL (*)(DWORD, DWORD)>("SendDmiEvent")(type, argument));
}

// A client that speaks to the server byte by byte, as a slow or hostile one would.
class RawClient {
public:
    explicit RawClient(int port) : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(socket_); }
    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes) {
        return send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What the server answers until it closes the connection; nullopt when it says nothing
    // within `wait`.
    std::optional<std::string> Answer(std::chrono::milliseconds wait) {
        std::string answer;
        for (;;) {
            pollfd p{socket_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(wait.count())) != 1)
                return answer.empty() ? std::nullopt : std::optional(answer);
            char chunk[4096];
            const ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
            if (n <= 0) return answer;
            answer.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int socket_;
    bool connected_ = false;
};

std::string StatusLine(const std::optional<std::string>& answer) {
    return answer ? answer->substr(0, answer->find("\r\n")) : "(no answer)";
}

class WebAgent : public ::testing::Test {
protected:
    void SetUp() override {
        nrvtest::WriteDescription(machine_.Root(), nrvtest::ExampleText("portable"));
        ASSERT_EQ(machine_.Tool({"boot"}).exitCode, 0);
        ASSERT_TRUE(nrvtest::WaitUntil([] { return nrv::MachineWebAgentPort() != 0; },
                                       std::chrono::seconds(20)));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", nrv::MachineWebAgentPort());
        client_->set_connection_timeout(5, 0);
        client_->set_read_timeout(5, 0);
    }
    void TearDown() override { machine_.Tool({"shutdown"}); }
    // The page as UTF-8; empty when the server did not answer 200.
    std::string Page(const char* path = kPage) {
        auto r = client_->Get(path);
        if (!r || r->status != 200) return "";
        EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=windows-1252");
        return nrv::Cp1252ToUtf8(r->body);
    }

    nrvtest::TestMachine machine_{{"--web-agent", "--web-agent-port", "0"}};
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(WebAgent, InitRegistersBothAddresses) {
    EXPECT_EQ(UrlValue("NrvDfwWebAgent"), "http://localhost:2301/");
    EXPECT_EQ(UrlValue("NrvDmiWebMgmt"), "http://localhost:2301/DMIAGENT/");
    // Both answer, with the way to the diagnostics page.
    for (const char* path : {"/", "/DMIAGENT/", "/dmiagent"}) {
        const std::string index = Page(path);
        EXPECT_NE(index.find("<A HREF=\"/DMIAGENT/ALRTDIAG.HTM\">Diagnóstico de Alertas</A>"),
                  std::string::npos)
            << path << index;
    }
}

TEST_F(WebAgent, PageShowsTheHardwareAsItIsNowAndTheRecentAlerts) {
    std::string page = Page();
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find("<TITLE>Diagnóstico de Alertas</TITLE>"), std::string::npos);
    EXPECT_NE(page.find("Veltra MK6026"), std::string::npos) << page;
    EXPECT_NE(page.find("Kestin Comunicações Modem PC Card 56K"), std::string::npos) << page;
    EXPECT_NE(page.find("<TD>segura</TD><TD>ligada</TD>"), std::string::npos) << page;
    EXPECT_NE(page.find("Alertas recentes</H3>\n<P>Nenhum item."), std::string::npos) << page;

    ASSERT_EQ(machine_.Tool({"hw", "set", "pcCardSlots/0/thermal", "critical"}).exitCode, 0);
    ASSERT_EQ(machine_.Tool({"hw", "set", "pcCardSlots/0/power", "off"}).exitCode, 0);
    SendDmiEvent(22, 0);
    SendDmiEvent(23, 0);
    page = Page();
    EXPECT_NE(page.find("<TD>crítica</TD><TD>desligada</TD>"), std::string::npos) << page;
    // Newest first.
    const auto critical = page.find("<TD>23</TD><TD>Temperatura da Placa PC crítica</TD>");
    const auto warning = page.find("<TD>22</TD><TD>Temperatura da Placa PC em alerta</TD>");
    ASSERT_NE(critical, std::string::npos) << page;
    ASSERT_NE(warning, std::string::npos) << page;
    EXPECT_LT(critical, warning);
}

TEST_F(WebAgent, TextsFromTheHardwareAreEscaped) {
    ASSERT_EQ(machine_.Tool({"hw", "set", "ide/0/model", "\"<B>&\\\"x\\\"\""}).exitCode, 0);
    std::string page = Page();
    EXPECT_NE(page.find("&lt;B&gt;&amp;&quot;x&quot;"), std::string::npos) << page;
    EXPECT_EQ(page.find("<B>&\"x\""), std::string::npos);
}

TEST_F(WebAgent, AnswersOnlyThePage) {
    EXPECT_FALSE(Page("/dmiagent/alrtdiag.htm").empty()) << "paths are not case-sensitive";
    auto missing = client_->Get("/DMIAGENT/OTHER.HTM");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto post = client_->Post(kPage, "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_NE(post->status, 200);
}

// Each request is bounded: its head in lines and bytes, its body, and the time it may take in
// all, however the client paces its bytes; what is refused is answered, not just dropped.
TEST_F(WebAgent, RequestsPastTheirBoundsAreRefused) {
    const int port = nrv::MachineWebAgentPort();
    std::string manyHeaders = "GET /DMIAGENT/ALRTDIAG.HTM HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 200; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    const struct {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"200 headers", manyHeaders + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a head of 20 KB", "GET / HTTP/1.1\r\nX-Big: " + std::string(20 * 1024, 'b') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a body of 1 MB", "POST / HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large"},
        {"a chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 411 Length Required"},
        {"a whole request", "GET /DMIAGENT/ALRTDIAG.HTM HTTP/1.1\r\nHost: x\r\n\r\n",
         "HTTP/1.1 200 OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(port);
        ASSERT_TRUE(client.Connected());
        client.Send(c.request);
        EXPECT_EQ(StatusLine(client.Answer(std::chrono::seconds(10))), c.status);
    }
}

// The whole request has one time-out (NRV_WEB_REQUEST_TIMEOUT_MS, here 300 ms): a client that
// keeps sending a byte now and then is still cut off, where a time-out per read would wait on.
TEST(WebAgentSlowClients, ADrippingClientIsCutOffAtTheRequestsTimeOut) {
    setenv("NRV_WEB_REQUEST_TIMEOUT_MS", "300", 1);
    nrvtest::TestMachine machine({"--web-agent", "--web-agent-port", "0"});
    ASSERT_EQ(machine.Tool({"boot"}).exitCode, 0);
    unsetenv("NRV_WEB_REQUEST_TIMEOUT_MS");
    ASSERT_TRUE(nrvtest::WaitUntil([] { return nrv::MachineWebAgentPort() != 0; },
                                   std::chrono::seconds(20)));
    RawClient client(nrv::MachineWebAgentPort());
    ASSERT_TRUE(client.Connected());
    const std::string request = "GET /DMIAGENT/ALRTDIAG.HTM HTTP/1.1\r\nHost: x\r\n\r\n";
    std::optional<std::string> answer;
    std::size_t sent = 0;
    while (!answer && sent < request.size() - 1) {
        client.Send(request.substr(sent++, 1));
        answer = client.Answer(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 408 Request Timeout");
    EXPECT_LT(sent, 20u);
    machine.Tool({"shutdown"});
}

// 200 clients that never finish their requests tie nothing up: a whole request is answered at
// once beside them (before, 14 of them held every thread of the server).
TEST_F(WebAgent, ServesBesideTwoHundredSlowClients) {
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawClient>(nrv::MachineWebAgentPort()));
        ASSERT_TRUE(slow.back()->Connected());
        slow.back()->Send("GET /DMIAGENT/ALRTDIAG.HTM HTTP/1.1\r\nHo");
    }
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Page().empty()) << i;
}

// A second machine's web agent on a port already served does not share it: it fails to bind, and
// the boot says why; every request still reaches the first machine's server.
TEST(WebAgentPort, ASecondServerOnATakenPortIsRefusedAndBootSaysSo) {
    int port = 0;
    {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
        ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port = ntohs(address.sin_port);
        close(probe);
    }
    const std::string portText = std::to_string(port);
    nrvtest::TestMachine first({"--web-agent", "--web-agent-port", portText});
    ASSERT_EQ(first.Tool({"boot"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([] { return nrv::MachineWebAgentPort() != 0; },
                                   std::chrono::seconds(20)));
    {
        nrvtest::TestMachine second({"--web-agent", "--web-agent-port", portText});
        auto boot = second.Tool({"boot"});
        EXPECT_NE(boot.err.find("boot: the web agent's port 127.0.0.1:" + portText +
                                " is taken by another program"),
                  std::string::npos)
            << boot.err;
        auto run = second.Tool({"run", "NRVWEBAG.EXE", portText});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("NRVWEBAG.EXE: cannot listen on 127.0.0.1:" + portText +
                               ": the port is taken by another program"),
                  std::string::npos)
            << run.err;
        second.Tool({"shutdown"});
    }
    first.Select();
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < 10; ++i) {
        auto r = client.Get(kPage);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    first.Tool({"shutdown"});
}

TEST_F(WebAgent, ShutdownEndsIt) {
    ASSERT_FALSE(Page().empty());
    ASSERT_EQ(machine_.Tool({"shutdown"}).exitCode, 0);
    EXPECT_EQ(nrv::MachineWebAgentPort(), 0);
    EXPECT_FALSE(client_->Get(kPage));
}

// The shut-down's signal ends the server cleanly: it withdraws its port and exits 0, its signal
// thread joined before the server and the program's statics go (under the thread sanitizer a
// race there would make the exit code 66).
TEST(WebAgentSignal, TheServerEndsWithExitCodeZeroOnItsSignal) {
    nrvtest::TestMachine machine({"--web-agent", "--web-agent-port", "0"});
    nrvtest::BackgroundProgram server(std::vector<std::string>{
        NRVMACHINE_BIN, "--machine", machine.Root().string(), "run", "NRVWEBAG.EXE", "0"});
    ASSERT_TRUE(nrvtest::WaitUntil([] { return nrv::MachineWebAgentPort() != 0; },
                                   std::chrono::seconds(20)));
    httplib::Client client("127.0.0.1", nrv::MachineWebAgentPort());
    auto page = client.Get(kPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_EQ(nrv::MachineWebAgentPort(), 0);
}

TEST(WebAgentAbsent, MachineWithoutItHasNeitherAddressesNorServer) {
    nrvtest::TestMachine machine;
    EXPECT_EQ(UrlValue("NrvDfwWebAgent"), "(no key)");
    ASSERT_EQ(machine.Tool({"boot"}).exitCode, 0);
    EXPECT_EQ(machine.Tool({"ps"}).out.find("NRVWEBAG"), std::string::npos);
    EXPECT_EQ(nrv::MachineWebAgentPort(), 0);
    machine.Tool({"shutdown"});
}

TEST(WebAgentInit, RegistersTheAddressesAtItsPort) {
    nrvtest::TestMachine machine({"--web-agent", "--web-agent-port", "19001"});
    EXPECT_EQ(UrlValue("NrvDfwWebAgent"), "http://localhost:19001/");
    EXPECT_EQ(UrlValue("NrvDmiWebMgmt"), "http://localhost:19001/DMIAGENT/");
}

TEST(WebAgentInit, RefusesABadPort) {
    for (const char* port : {"65536", "-1", "x", ""}) {
        auto dir = nrvtest::MakeTempDir("webport");
        auto r = nrvtest::RunProgram(
            {NRVMACHINE_BIN, "init", (dir / "m").string(), "--web-agent-port", port});
        EXPECT_EQ(r.exitCode, 2) << port;
        EXPECT_FALSE(std::filesystem::exists(dir / "m" / "machine.json"));
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
