// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <vector>

#include "app/printout/printout_layout.h"

class QPagedPaintDevice;
class QPrinter;

namespace app {

// Draws the laid-out pages onto a printer or a PDF writer, one sheet of A4
// each, from the sheet's corner. False when the device cannot be drawn on.
bool PaintPrintout(QPagedPaintDevice& device, const std::vector<PrintoutPage>& pages);

// Sets a printer to A4 portrait, drawn from the sheet's corner, as the
// printout is laid out.
void PreparePrinter(QPrinter& printer);

// The pages as a PDF document; empty when it could not be made.
QByteArray PrintoutPdf(const std::vector<PrintoutPage>& pages);

}  // namespace app
