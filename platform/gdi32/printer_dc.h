// Printer contexts: a context over an image of the printable area of the printer's sheet (so
// every drawing call works as on any context, its origin the printable area's corner as a
// printer's is) whose text and fills are also drawn on the open document's PDF page, text as
// text, so that a reader of the spooled document gets the words back. The printer's settings
// (paper, orientation, copies, collation) come from the DEVMODE the context was made with.
#pragma once

#include <memory>
#include <string>

#include "platform/drivers/drawing_backend.h"
#include "platform/gdi32/device_context.h"
#include "platform/gdi32/font_files.h"
#include "platform/include/print_dialog.h"
#include "platform/machine/print_spool.h"

namespace nrv::gdi {

struct PrinterTarget {
    std::string printerName;
    std::unique_ptr<draw::PrintedDocument> document;  // open between StartDoc and EndDoc
    std::string documentName;
    bool pageOpen = false;
    PrinterSheet sheet = SheetFor(kPaperA4, 1);
    int copies = 1;
    bool collate = true;
};

// The printer context for the machine's printer with the settings of SETTINGS (null: the
// printer's defaults, one A4 portrait copy).
HDC CreatePrinterContext(const DEVMODE* settings);

// What drawing on a printer context adds on the PDF page; nothing outside a document.
void PrintTextRun(DeviceContext& dc, POINT at, const char* text, int count, const INT* dx,
                  const RealizedFont& font);
void PrintFill(DeviceContext& dc, const RECT& deviceRect, COLORREF color);

// GetDeviceCaps of a printer context.
int PrinterDeviceCaps(const PrinterTarget& printer, int index);

}  // namespace nrv::gdi
