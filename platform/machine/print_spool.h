// The machine's printer and its spool: every document printed on the machine is kept as a PDF
// (state/spool/job-N.pdf) with a record in the machine database "spool", listed in order by
// `nrvmachine printer jobs`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nrv {

// The machine's one printer (present when the machine's settings say so): an A4 page printer
// at 300 pixels per inch that cannot print the outer sixth of an inch of the sheet.
struct PrinterFacts {
    const char* name;
    const char* port;
    const char* driver;
    int dpi;
    int sheetWidth, sheetHeight;  // device pixels
    int offsetX, offsetY;         // the printable area's top-left corner on the sheet
    int printableWidth, printableHeight;
};
inline constexpr PrinterFacts kMachinePrinter = {"Impressora", "LPT1:", "WINSPOOL", 300,  2480,
                                                 3508,         50,      50,         2380, 3408};

// The sheet a page is printed on, as the printer's settings choose it (A4 or Letter, portrait or
// landscape), in device pixels, with the same unprintable edge all round.
struct PrinterSheet {
    int width, height;
    int offsetX, offsetY;
    int printableWidth, printableHeight;
};
inline constexpr int kPaperA4 = 9, kPaperLetter = 1, kLandscape = 2;
constexpr PrinterSheet SheetFor(int paper, int orientation) {
    const PrinterFacts& p = kMachinePrinter;
    int w = paper == kPaperLetter ? 2550 : p.sheetWidth,
        h = paper == kPaperLetter ? 3300 : p.sheetHeight;
    if (orientation == kLandscape) {
        int t = w;
        w = h;
        h = t;
    }
    return PrinterSheet{w, h, p.offsetX, p.offsetY, w - 2 * p.offsetX, h - 2 * p.offsetY};
}

struct PrintJob {
    std::int64_t record = 0;      // 1, 2, ...; set by the spool
    std::int64_t timeMicros = 0;  // machine time the document ended; set by the spool
    std::string printer;
    std::string document;        // the document name StartDoc was given (Windows-1252)
    std::string program;         // the printing process's Windows image path
    int pages = 0;               // as the sheets come out of the printer, copies included
    std::int64_t bytes = 0;      // size of the PDF; set by the spool
    std::filesystem::path file;  // the PDF; set by the spool
};

// Creates the spool, empty, if it is not there yet. Throws MachineError.
void CreatePrintSpool();

// Keeps `pdf` as a new job and returns its record number. Throws MachineError; on failure no
// record and no file are left.
std::int64_t SpoolPrintJob(PrintJob job, const std::string& pdf);

// Up to `limit` jobs with record numbers above `afterRecord`, in order. Throws MachineError.
std::vector<PrintJob> ReadPrintJobs(std::int64_t afterRecord, std::size_t limit);

}  // namespace nrv
