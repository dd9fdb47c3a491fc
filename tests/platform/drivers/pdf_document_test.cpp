// The drawing back-end's printed documents and the spool: pages drawn at the printer's
// resolution become a PDF kept in the machine, whose text a PDF reader gets back in order.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/drivers/drawing_backend.h"
#include "platform/gdi32/font_files.h"
#include "platform/machine/print_spool.h"
#include "tests/support/hardware_description.h"
#include "tests/support/test_machine.h"

namespace {

const nrv::PrinterFacts& kPrinter = nrv::kMachinePrinter;

// The text of a PDF file as pdftotext reads it, page breaks as form feeds.
std::string PdfText(const std::filesystem::path& pdf) {
    auto r = nrvtest::RunProgram({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Text in the machine's own sans-serif face, straight from its file, as the printer context
// draws with it (no desktop font lookup: nothing of the host's fonts or caches takes part).
void Write(nrv::draw::PrintedDocument& doc, LONG x, double y, const char* text) {
    const auto& entry =
        *std::find_if(nrv::gdi::FaceTable().begin(), nrv::gdi::FaceTable().end(),
                      [](const nrv::gdi::FaceFile& f) { return std::string(f.face) == "Tahoma"; });
    nrv::draw::PrintedText printed;
    printed.fontFile = (nrv::gdi::FontDirectory() / entry.file).string();
    printed.size = 50;  // device pixels: 12 points at 300 dpi
    printed.baseline = y;
    printed.runs.emplace_back(x, text);
    const RECT sheet{0, 0, kPrinter.sheetWidth, kPrinter.sheetHeight};
    EXPECT_TRUE(doc.Text(POINT{0, 0}, sheet, printed));
}

std::unique_ptr<nrv::draw::PrintedDocument> StartDocument() {
    auto doc =
        nrv::draw::Drawing().StartDocument(kPrinter.dpi, kPrinter.sheetWidth, kPrinter.sheetHeight);
    EXPECT_NE(doc, nullptr);
    return doc;
}

std::string SpoolOne(nrv::draw::PrintedDocument& doc, const char* name) {
    nrv::PrintJob job;
    job.printer = kPrinter.name;
    job.document = name;
    job.pages = doc.Pages();
    const std::string pdf = doc.Finish(1, true);
    nrv::SpoolPrintJob(job, pdf);
    return pdf;
}

TEST(PrinterSpool, PagesAtThePrinterResolutionReadBackInOrder) {
    nrvtest::TestMachine machine;
    auto doc = StartDocument();
    Write(*doc, 300, 300, "Primeira linha");
    Write(*doc, 300, 360, "Segunda linha");
    doc->EndPage();
    Write(*doc, 300, 300, "Outra página");
    doc->EndPage();
    EXPECT_EQ(SpoolOne(*doc, "Alerta").substr(0, 5), "%PDF-");
    EXPECT_FALSE(doc->OpenPage()) << "no drawing after the end";
    EXPECT_FALSE(doc->Fill(POINT{0, 0}, RECT{0, 0, 10, 10}, RECT{0, 0, 5, 5}, RGB(0, 0, 0)));

    auto jobs = nrv::ReadPrintJobs(0, 10);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].record, 1);
    EXPECT_EQ(jobs[0].pages, 2);
    EXPECT_EQ(jobs[0].document, "Alerta");
    ASSERT_TRUE(std::filesystem::exists(jobs[0].file));
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(jobs[0].file)), jobs[0].bytes);
    const std::string text = PdfText(jobs[0].file);
    const auto first = text.find("Primeira linha"), second = text.find("Segunda linha"),
               feed = text.find('\f'), next = text.find("Outra página");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(next, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, feed);
    EXPECT_LT(feed, next);
}

TEST(PrinterSpool, SheetIsThePrintersSize) {
    nrvtest::TestMachine machine;
    SpoolOne(*StartDocument(), "");
    auto info =
        nrvtest::RunProgram({"/usr/bin/pdfinfo", nrv::ReadPrintJobs(0, 1).at(0).file.string()});
    // 2480 x 3508 pixels at 300 dpi: A4, 595.2 x 841.92 points.
    EXPECT_NE(info.out.find("595.2 x 841.92 pts (A4)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
}

TEST(PrinterTool, ListsTheJobs) {
    nrvtest::TestMachine machine;
    for (const char* name : {"primeiro", "segundo \"com aspas\""}) {
        auto doc = StartDocument();
        Write(*doc, 300, 300, name);
        SpoolOne(*doc, name);
    }
    auto words = machine.Tool({"printer", "jobs"});
    ASSERT_EQ(words.exitCode, 0) << words.err;
    EXPECT_NE(words.out.find("#1 "), std::string::npos) << words.out;
    EXPECT_NE(words.out.find("Impressora \"segundo \\\"com aspas\\\"\" (host program), 1 page, "),
              std::string::npos)
        << words.out;
    auto json = machine.Tool({"printer", "jobs", "--json", "--since", "1"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    auto job = nlohmann::json::parse(json.out);
    EXPECT_EQ(job["record"], 2);
    EXPECT_EQ(job["pages"], 1);
    EXPECT_NE(PdfText(job["file"].get<std::string>()).find("segundo"), std::string::npos);
    EXPECT_EQ(machine.Tool({"printer", "show"}).out,
              "Impressora on LPT1:: 300 dpi, sheet 2480 x 3508 pixels, printable 2380 x 3408 "
              "from (50, 50)\n");
    EXPECT_EQ(machine.Tool({"printer"}).exitCode, 2);
    EXPECT_EQ(machine.Tool({"printer", "jobs", "extra"}).exitCode, 2);
    nrvtest::TestMachine none({"--no-printer"});
    EXPECT_EQ(none.Tool({"printer", "show"}).out, "no printer\n");
}

}  // namespace
