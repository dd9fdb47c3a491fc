// Printing through GDI as the alert dialog prints: a printer context for the machine's printer,
// its page geometry, and a document whose text comes back from the spooled PDF in order.
#include <gtest/gtest.h>

#include "platform/include/nrv/extensions.h"
#include "platform/include/printing.h"
#include "platform/include/threads.h"
#include "platform/include/winuser_draw.h"
#include "platform/machine/print_spool.h"
#include "tests/support/test_machine.h"

namespace {

// The text of a PDF as a reader lays it out, line by line, in UTF-8.
std::string PdfText(const std::filesystem::path& pdf) {
    auto r = nrvtest::RunProgram({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

struct PrinterContext {
    HDC dc = CreateDC("WINSPOOL", "Impressora", nullptr, nullptr);
    ~PrinterContext() {
        if (dc) DeleteDC(dc);
    }
};

TEST(PrinterContext, OnlyTheMachinesPrinterIsThere) {
    nrvtest::TestMachine machine;
    PrinterContext printer;
    ASSERT_NE(printer.dc, nullptr);
    HDC other = CreateDC("WINSPOOL", "Outra", nullptr, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_NE(CreateDC(nullptr, "impressora", nullptr, nullptr), nullptr) << "any case";
    nrvtest::TestMachine none({"--no-printer"});
    EXPECT_EQ(CreateDC("WINSPOOL", "Impressora", nullptr, nullptr), nullptr);
}

TEST(PrinterContext, AnswersThePrintersGeometry) {
    nrvtest::TestMachine machine;
    PrinterContext printer;
    ASSERT_NE(printer.dc, nullptr);
    struct Cap {
        int index, value;
    };
    const Cap caps[] = {{TECHNOLOGY, DT_RASPRINTER},
                        {LOGPIXELSX, 300},
                        {LOGPIXELSY, 300},
                        {HORZRES, 2380},
                        {VERTRES, 3408},
                        {PHYSICALWIDTH, 2480},
                        {PHYSICALHEIGHT, 3508},
                        {PHYSICALOFFSETX, 50},
                        {PHYSICALOFFSETY, 50}};
    for (const auto& c : caps) EXPECT_EQ(GetDeviceCaps(printer.dc, c.index), c.value) << c.index;
    POINT size{}, offset{};
    EXPECT_GT(Escape(printer.dc, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
    EXPECT_GT(Escape(printer.dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
    EXPECT_EQ(size.x, 2480);
    EXPECT_EQ(size.y, 3508);
    EXPECT_EQ(offset.x, 50);
    EXPECT_EQ(offset.y, 50);
    int asked = GETPHYSPAGESIZE;
    EXPECT_EQ(Escape(printer.dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<LPCSTR>(&asked),
                     nullptr),
              1);
    EXPECT_EQ(Escape(printer.dc, 4242, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Escape(printer.dc, GETPHYSPAGESIZE, 0, nullptr, nullptr), SP_ERROR);
    // The printer's own font: 10 points at 300 pixels per inch.
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(printer.dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 41);
}

TEST(PrinterContext, DocumentTextComesBackInOrder) {
    nrvtest::TestMachine machine;
    PrinterContext printer;
    ASSERT_NE(printer.dc, nullptr);
    DOCINFO doc{sizeof(DOCINFO), "", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(printer.dc, &doc), 0);
    EXPECT_EQ(StartDoc(printer.dc, &doc), SP_ERROR) << "one document at a time";
    ASSERT_GT(StartPage(printer.dc), 0);
    RECT r{250, 250, 2130, 3158};
    const std::string text = nrv::Utf8ToCp1252(
        "Notificação de Alerta\n\nO disco rígido pode falhar em breve e os dados podem ser "
        "perdidos se nada for feito agora.\n\nAções recomendadas:\r\n\r\n1) Faça cópia de "
        "segurança\tagora.\r\n\n\nModelo: Veltra UD8400");
    EXPECT_GT(DrawText(printer.dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_EXPANDTABS), 0);
    EXPECT_GT(EndPage(printer.dc), 0);
    EXPECT_GT(EndDoc(printer.dc), 0);
    EXPECT_EQ(EndDoc(printer.dc), SP_ERROR);

    auto jobs = nrv::ReadPrintJobs(0, 10);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].pages, 1);
    EXPECT_EQ(jobs[0].printer, "Impressora");
    const std::string read = PdfText(jobs[0].file);
    std::size_t at = 0;
    for (const char* piece :
         {"Notificação de Alerta", "O disco rígido pode falhar", "perdidos",
          "Ações recomendadas:", "1) Faça cópia de segurança", "agora.", "Modelo: Veltra UD8400"}) {
        std::size_t found = read.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " after " << at << " in:\n" << read;
        at = found;
    }
}

TEST(PrinterContext, DocumentsThatDoNotEndAreNotSpooled) {
    nrvtest::TestMachine machine;
    {
        PrinterContext printer;
        DOCINFO doc{sizeof(DOCINFO), "abandonado", nullptr, nullptr, 0};
        ASSERT_GT(StartDoc(printer.dc, &doc), 0);
        TextOut(printer.dc, 300, 300, "nada", 4);
    }
    PrinterContext printer;
    DOCINFO doc{sizeof(DOCINFO), "abortado", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(printer.dc, &doc), 0);
    EXPECT_GT(AbortDoc(printer.dc), 0);
    EXPECT_EQ(EndDoc(printer.dc), SP_ERROR);
    EXPECT_TRUE(nrv::ReadPrintJobs(0, 10).empty());
    // A screen context is no printer.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(StartDoc(screen, &doc), SP_ERROR);
    ReleaseDC(nullptr, screen);
}

}  // namespace
