// Printer contexts: a context over an image of the printer's sheet (so every drawing call works
// as on any context) whose text and fills are also drawn on the open document's PDF page, text
// as text, so that a reader of the spooled document gets the words back.
#pragma once

#include <memory>
#include <string>

#include "platform/drivers/pdf_document.h"
#include "platform/gdi32/device_context.h"
#include "platform/gdi32/font_files.h"

namespace nrv::gdi {

struct PrinterTarget {
    std::string printerName;
    std::unique_ptr<PdfDocument> document;  // open between StartDoc and EndDoc
    std::string documentName;
    bool pageOpen = false;
};

// The printer context for the machine's printer; null when the machine has none.
HDC CreatePrinterContext();

// What drawing on a printer context adds on the PDF page; nothing outside a document.
void PrintTextRun(DeviceContext& dc, POINT at, const char* text, int count, const INT* dx,
                  const RealizedFont& font);
void PrintFill(DeviceContext& dc, const RECT& deviceRect, COLORREF color);

// GetDeviceCaps of a printer context.
int PrinterDeviceCaps(int index);

}  // namespace nrv::gdi
