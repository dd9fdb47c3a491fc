#include "peers/webagent/diagnostics_page.h"

#include <cstdio>
#include <deque>

#include "peers/hwlinux/reader/machine_hardware.h"
#include "peers/notices_store/notice_store.h"
#include "platform/include/nrv/extensions.h"

namespace nrvwebagent {
namespace {

using nrv::hwsim::HardwareState;

constexpr std::size_t kRecentAlerts = 20;

// The page's own texts are written here in UTF-8 and converted once, with the rest.
const char* const kAlertNames[] = {
    "Previsão de falha da unidade normalizada",
    "Previsão de falha da unidade",
    "Temperatura do sistema normalizada",
    "Temperatura do sistema crítica",
    "(não usado)",
    "Tampa removida",
    "Status da unidade SCSI alterado",
    "Memória ECC normalizada",
    "Erros de ECC corrigíveis excessivos",
    "Monitor normalizado",
    "Falha térmica do monitor",
    "Falha de hardware do monitor",
    "Configuração de memória alterada",
    "(não usado)",
    "Processador normalizado",
    "Erros corrigíveis do processador",
    "Erros de transferência Ultra ATA",
    "Bateria normalizada",
    "Capacidade da bateria reduzida",
    "Falha na carga da bateria",
    "Falha da bateria",
    "Temperatura da Placa PC segura",
    "Temperatura da Placa PC em alerta",
    "Temperatura da Placa PC crítica",
};

std::string AlertName(std::uint32_t type) {
    return type < std::size(kAlertNames) ? kAlertNames[type] : "Alerta desconhecido";
}

// Texts of the hardware state are Windows-1252; the page is built in UTF-8.
std::string Field(const std::string& cp1252) {
    return HtmlEscaped(nrv::Cp1252ToUtf8(cp1252));
}

std::string Number(std::uint64_t n) {
    return std::to_string(n);
}

std::string Row(std::initializer_list<std::string> cells, const char* tag = "TD") {
    std::string row = "<TR>";
    for (const auto& c : cells) row += std::string("<") + tag + ">" + c + "</" + tag + ">";
    return row + "</TR>\n";
}

std::string Table(const std::string& heading, std::initializer_list<std::string> columns,
                  const std::string& rows) {
    std::string html = "<H3>" + heading + "</H3>\n";
    if (rows.empty()) return html + "<P>Nenhum item.</P>\n";
    html += "<TABLE BORDER=1 CELLPADDING=3 CELLSPACING=0>\n";
    std::string head = "<TR>";
    for (const auto& c : columns) head += "<TH BGCOLOR=\"#C0C0C0\">" + c + "</TH>";
    return html + head + "</TR>\n" + rows + "</TABLE>\n";
}

template <class T, class Format>
std::string Rows(const std::vector<std::optional<T>>& items, Format format) {
    std::string rows;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]) rows += format(i, *items[i]);
    return rows;
}

std::string StatusName(std::uint32_t status, std::initializer_list<const char*> names,
                       std::uint32_t first) {
    if (status >= first && status - first < names.size()) return names.begin()[status - first];
    return "código " + Number(status);
}

std::string HardwareSections(const HardwareState& s) {
    std::string html;
    if (s.system)
        html += "<P>Tipo de sistema: " + std::string(s.system->type == 2 ? "portátil" : "de mesa") +
                " &middot; Número de série: " + Field(s.system->serialNumber) + "</P>\n";
    if (s.temperature)
        html += "<P>Temperatura do sistema: " +
                std::string(s.temperature->status == 0 ? "normal" : "crítica") + "</P>\n";
    html +=
        Table("Processadores", {"CPU", "Modelo", "Velocidade (MHz)", "Status"},
              Rows(s.cpus, [](std::size_t i, const nrv::hwsim::Cpu& c) {
                  return Row({Number(i), Field(c.model), Number(c.speedMHz),
                              StatusName(c.status, {"ausente", "normal", "erros corrigíveis"}, 1)});
              }));
    html += Table(
        "Unidades IDE", {"Unidade", "Modelo", "Número de série", "Capacidade (MB)", "Status"},
        Rows(s.ide, [](std::size_t i, const nrv::hwsim::IdeDrive& d) {
            return Row({Number(i), Field(d.model), Field(d.serialNumber), Number(d.capacityMB),
                        StatusName(d.status, {"normal", "previsão de falha", "erros CRC"}, 2)});
        }));
    html += Table("Memória", {"Soquete", "Tamanho (MB)", "Número de série"},
                  Rows(s.memory, [](std::size_t i, const nrv::hwsim::MemoryModule& m) {
                      return Row({Number(i), Number(m.sizeMB), Field(m.serialNumber)});
                  }));
    html += Table(
        "Monitores", {"Monitor", "Modelo", "Fabricante", "Número de série"},
        Rows(s.monitors, [](std::size_t i, const nrv::hwsim::Monitor& m) {
            return Row({Number(i), Field(m.model), Field(m.manufacturer), Field(m.serialNumber)});
        }));
    html +=
        Table("Baterias", {"Bateria", "Número de série", "Capacidade (mWh)", "Status"},
              Rows(s.batteries, [](std::size_t i, const nrv::hwsim::Battery& b) {
                  return Row(
                      {Number(i), Field(b.serialNumber),
                       Number(b.fullChargeCapacity) + " de " + Number(b.designCapacity),
                       StatusName(b.status, {"normal", "reduzida", "falha na carga", "falha"}, 2)});
              }));
    html += Table(
        "Placas PC", {"Slot", "Placa", "Temperatura", "Energia"},
        Rows(s.pcCardSlots, [](std::size_t i, const nrv::hwsim::PcCardSlot& p) {
            std::string card =
                p.card ? Field(p.card->manufacturer) + " " + Field(p.card->product) : "(vazio)";
            return Row({Number(i), card, StatusName(p.thermal, {"segura", "alerta", "crítica"}, 2),
                        p.powered ? "ligada" : "desligada"});
        }));
    return html;
}

std::string HardwareNow() {
    const nrv::hwlinux::MachineHardware h = nrv::hwlinux::ReadMachineHardware();
    std::string html = "<P>Origem: " + HtmlEscaped(h.source) + "</P>\n";
    if (!h.state)
        return html + "<P>O hardware não pôde ser lido: " + HtmlEscaped(h.error) + "</P>\n";
    return html + HardwareSections(*h.state);
}

std::string LocalTimeText(std::int64_t micros) {
    const std::time_t t = static_cast<std::time_t>(micros / 1000000);
    const std::tm* local = nrv::MachineLocaltime(&t);
    if (!local) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", local->tm_mday,
                  local->tm_mon + 1, local->tm_year + 1900, local->tm_hour, local->tm_min,
                  local->tm_sec);
    return buf;
}

// The DMI events are the alerts: every alert the agent raises is forwarded to DMI.
std::string RecentAlerts() {
    std::deque<nrvpeer::Notice> last;
    try {
        constexpr std::size_t kBatch = 1000;
        std::int64_t after = 0;
        for (;;) {
            auto batch = nrvpeer::ReadNotices(after, kBatch);
            for (auto& n : batch) {
                after = n.record;
                if (n.channel != nrvpeer::NoticeChannel::Dmi) continue;
                last.push_back(std::move(n));
                if (last.size() > kRecentAlerts) last.pop_front();
            }
            if (batch.size() < kBatch) break;
        }
    } catch (const std::exception&) {
        return "<P>Os alertas não puderam ser lidos.</P>\n";
    }
    std::string rows;
    for (auto it = last.rbegin(); it != last.rend(); ++it)
        rows += Row({LocalTimeText(it->timeMicros), Number(it->type), AlertName(it->type)});
    return Table("Alertas recentes", {"Data e hora", "Código", "Alerta"}, rows);
}

}  // namespace

std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string DiagnosticsPage() {
    std::string page =
        "<HTML>\n<HEAD>\n<TITLE>Diagnóstico de Alertas</TITLE>\n</HEAD>\n"
        "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\">\n"
        "<TABLE WIDTH=\"100%\" BGCOLOR=\"#000080\"><TR><TD><FONT COLOR=\"#FFFFFF\" SIZE=+2>"
        "<B>Norvel Web Agent</B></FONT></TD></TR></TABLE>\n"
        "<H2>Diagnóstico de Alertas</H2>\n"
        "<P>Estado do hardware em " +
        LocalTimeText(nrv::MachineNowMicros()) + "</P>\n" + HardwareNow() + "<HR>\n" +
        RecentAlerts() +
        "<HR>\n<P><FONT SIZE=-1>Norvel Computer Corp.</FONT></P>\n</BODY>\n</HTML>\n";
    return nrv::Utf8ToCp1252(page);
}

}  // namespace nrvwebagent
