/*
 * Turns each progress sample into the display's texts, keeping the last byte count so that two
 * ticks yield a speed.
 */
#include "client/ui/TransferTicker.h"

#include "client/service/SubM.h"
#include "client/tasks/TransferFigures.h"
#include "client/ui/MainWindowParts.h"

void TransferTicker::tick(const Progress& p, TransferDisplay& display) {
  if (p.total != 0) {
    display.SetProgressBarVal(double(p.sent) / p.total);
    display.setLoadText(TransferFigures::progressLine(p.sent, p.total));
  }
  // 1000 bytes, then 5000, gives 4000; a tick without new bytes sets no speed text.
  if (lastSendBytes_ != 0 && lastSendBytes_ < p.sent)
    display.setSpeedText(TransferFigures::speedLine(double(p.sent) - lastSendBytes_));
  lastSendBytes_ = p.sent;
  display.setFileNameText(QStringLiteral("文件名：") + p.fileName);
  display.setFileSizeText(QStringLiteral("文件大小：") + SubM::FormatSize(p.total, 2));
}
