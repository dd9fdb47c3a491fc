#include "platform/gdi32/printer_dc.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/base/case_fold.h"
#include "platform/gdi32/rects.h"
#include "platform/include/nrv/extensions.h"
#include "platform/include/printing.h"
#include "platform/include/threads.h"
#include "platform/machine/machine.h"
#include "platform/machine/paths.h"
#include "platform/machine/print_spool.h"

namespace nrv::gdi {
namespace {

const PrinterFacts& kPrinter = kMachinePrinter;

// The printer's own text face: 10 points at its resolution.
constexpr LONG kPrinterFontPoints = 10;
constexpr const char* kPrinterFace = "Tahoma";

// The open document's page (a new one when a document is open between pages); null outside a
// document.
draw::PrintedDocument* OpenPage(DeviceContext& dc) {
    PrinterTarget& p = *dc.printer;
    if (!p.document || !p.document->OpenPage()) return nullptr;
    p.pageOpen = true;
    return p.document.get();
}

// Device pixels on the page are counted from the printable area's corner.
POINT PrintableCorner(const DeviceContext& dc) {
    return POINT{dc.printer->sheet.offsetX, dc.printer->sheet.offsetY};
}

std::shared_ptr<DeviceContext> PrinterContext(HDC hdc) {
    auto dc = FindDeviceContext(hdc);
    if (dc && !dc->printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

}  // namespace

HDC CreatePrinterContext(const DEVMODE* settings) {
    auto printer = std::make_shared<PrinterTarget>();
    printer->printerName = kPrinter.name;
    if (settings) {
        int paper = (settings->dmFields & DM_PAPERSIZE) ? settings->dmPaperSize : kPaperA4;
        int orientation =
            (settings->dmFields & DM_ORIENTATION) ? settings->dmOrientation : DMORIENT_PORTRAIT;
        printer->sheet = SheetFor(paper, orientation);
        if (settings->dmFields & DM_COPIES) printer->copies = std::max<int>(1, settings->dmCopies);
        if (settings->dmFields & DM_COLLATE)
            printer->collate = settings->dmCollate != DMCOLLATE_FALSE;
    }
    const PrinterSheet& sheet = printer->sheet;
    const RECT area{0, 0, sheet.printableWidth, sheet.printableHeight};
    auto surface = std::make_shared<ImageSurface>(sheet.printableWidth, sheet.printableHeight);
    surface->Fill(area, RGB(255, 255, 255));
    HDC hdc = AddDeviceContext(OBJ_DC, nullptr, surface, area);
    auto dc = FindDeviceContext(hdc);
    dc->printer = std::move(printer);
    LOGFONT lf{};
    lf.lfHeight = -kPrinterFontPoints * kPrinter.dpi / 72;
    lf.lfWeight = FW_NORMAL;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kPrinterFace);
    // The context's own font, gone with it: DeleteDC frees what the context selected by itself.
    dc->ownedFont = CreateFontIndirect(&lf);
    dc->state.font = dc->ownedFont;
    return hdc;
}

void PrintTextRun(DeviceContext& dc, POINT at, const char* text, int count, const INT* dx,
                  const RealizedFont& font) {
    if (count <= 0) return;
    draw::PrintedText printed;
    printed.fontFile = font.file;
    // The em the font was realized at, so the PDF's glyphs have the widths the layout used.
    printed.size = font.metrics.tmHeight - font.metrics.tmInternalLeading;
    printed.color = dc.state.textColor;
    printed.baseline = at.y + font.metrics.tmAscent;
    LONG penX = at.x;
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20) printed.runs.emplace_back(penX, Cp1252ToUtf8(std::string(1, text[i])));
        penX += dx ? dx[i] : font.Advance(c);
    }
    if (draw::PrintedDocument* page = OpenPage(dc))
        page->Text(PrintableCorner(dc), dc.Clip(), printed);
}

void PrintFill(DeviceContext& dc, const RECT& deviceRect, COLORREF color) {
    const RECT r = Intersect(deviceRect, dc.Clip());
    if (EmptyRect(r)) return;
    if (draw::PrintedDocument* page = OpenPage(dc))
        page->Fill(PrintableCorner(dc), dc.Clip(), r, color);
}

int PrinterDeviceCaps(const PrinterTarget& printer, int index) {
    const PrinterSheet& sheet = printer.sheet;
    switch (index) {
        case DRIVERVERSION:
            return 0x400;
        case TECHNOLOGY:
            return DT_RASPRINTER;
        case HORZRES:
            return sheet.printableWidth;
        case VERTRES:
            return sheet.printableHeight;
        case PHYSICALWIDTH:
            return sheet.width;
        case PHYSICALHEIGHT:
            return sheet.height;
        case PHYSICALOFFSETX:
            return sheet.offsetX;
        case PHYSICALOFFSETY:
            return sheet.offsetY;
        case HORZSIZE:
            return sheet.printableWidth * 254 / (kPrinter.dpi * 10);
        case VERTSIZE:
            return sheet.printableHeight * 254 / (kPrinter.dpi * 10);
        case LOGPIXELSX:
        case LOGPIXELSY:
            return kPrinter.dpi;
        case BITSPIXEL:
        case PLANES:
            return 1;
        case NUMCOLORS:
            return 2;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT;
        default:
            return 0;
    }
}

}  // namespace nrv::gdi

using nrv::gdi::PrinterContext;

HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR, const void* lpInitData) {
    const bool spooler = !lpszDriver || nrv::FoldCase(lpszDriver) == nrv::FoldCase("WINSPOOL");
    bool present = false;
    try {
        present = nrv::Machine::Current().Settings().printer;
    } catch (const nrv::MachineError&) {
    }
    if (!spooler || !lpszDevice || !present ||
        nrv::FoldCase(lpszDevice) != nrv::FoldCase(nrv::gdi::kPrinter.name)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    return nrv::gdi::CreatePrinterContext(static_cast<const DEVMODE*>(lpInitData));
}

int StartDoc(HDC hdc, const DOCINFO* lpdi) {
    auto dc = PrinterContext(hdc);
    if (!dc || dc->printer->document) return SP_ERROR;
    auto& p = *dc->printer;
    p.document =
        nrv::draw::Drawing().StartDocument(nrv::gdi::kPrinter.dpi, p.sheet.width, p.sheet.height);
    if (!p.document) return SP_ERROR;
    p.documentName = lpdi && lpdi->lpszDocName ? lpdi->lpszDocName : "";
    p.pageOpen = false;
    static std::atomic<int> jobs{0};
    return ++jobs;
}

int StartPage(HDC hdc) {
    auto dc = PrinterContext(hdc);
    if (!dc || !dc->printer->document) return SP_ERROR;
    if (!dc->printer->pageOpen) {
        dc->printer->document->OpenPage();
        dc->printer->pageOpen = true;
        // Each page starts as a blank sheet on the context's image too.
        dc->surface->Fill(dc->bounds, RGB(255, 255, 255));
    }
    return 1;
}

int EndPage(HDC hdc) {
    auto dc = PrinterContext(hdc);
    if (!dc || !dc->printer->document) return SP_ERROR;
    dc->printer->document->EndPage();
    dc->printer->pageOpen = false;
    return 1;
}

int EndDoc(HDC hdc) {
    auto dc = PrinterContext(hdc);
    if (!dc || !dc->printer->document) return SP_ERROR;
    auto& p = *dc->printer;
    nrv::PrintJob job;
    job.printer = p.printerName;
    job.document = p.documentName;
    job.pages = (p.document->Pages() == 0 ? 1 : p.document->Pages()) * p.copies;
    const std::string pdf = p.document->Finish(p.copies, p.collate);
    p.document.reset();
    p.pageOpen = false;
    try {
        job.program = nrv::CurrentImagePath();
        nrv::SpoolPrintJob(job, pdf);
    } catch (const nrv::MachineError&) {
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    return 1;
}

int AbortDoc(HDC hdc) {
    auto dc = PrinterContext(hdc);
    if (!dc || !dc->printer->document) return SP_ERROR;
    dc->printer->document.reset();
    dc->printer->pageOpen = false;
    return 1;
}

int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) {
    auto dc = PrinterContext(hdc);
    if (!dc) return SP_ERROR;
    switch (iEscape) {
        case GETPHYSPAGESIZE:
        case GETPRINTINGOFFSET: {
            if (!pvOut) return SP_ERROR;
            const auto& p = dc->printer->sheet;
            *static_cast<POINT*>(pvOut) =
                iEscape == GETPHYSPAGESIZE ? POINT{p.width, p.height} : POINT{p.offsetX, p.offsetY};
            return 1;
        }
        case QUERYESCSUPPORT: {
            if (!pvIn || cjIn < static_cast<int>(sizeof(int))) return SP_ERROR;
            int asked = 0;
            std::memcpy(&asked, pvIn, sizeof asked);
            return asked == GETPHYSPAGESIZE || asked == GETPRINTINGOFFSET ||
                           asked == QUERYESCSUPPORT
                       ? 1
                       : 0;
        }
        default:
            return 0;
    }
}
