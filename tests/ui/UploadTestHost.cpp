/*
 * Drives the upload panel from a runner it owns. A one-second timer calls tick(), which copies the
 * runner's counters to the panel while an upload runs, and lastSendBytes_ carries the byte count
 * from one tick to the next so that a speed can be worked out.
 */
#include "tests/ui/UploadTestHost.h"

#include <QEventLoop>
#include <QPalette>
#include <QTimer>

#include "client/tasks/MessionGO.h"
#include "client/tasks/TransferFigures.h"
#include "client/service/SubM.h"
#include "client/ui/WebFaces.h"
#include "client/ui/frm_upload.h"
#include "client/ui/skin/Palette.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/web/WebView.h"

UploadTestHost::UploadTestHost() : runner_(std::make_unique<MessionGO>()) {
  setFixedSize(Twips::size(11340, 7380));
  setWindowTitle(QStringLiteral("VELTRO网络存储专家"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Palette::kPage);
  setPalette(palette);
  panel_ = new frm_upload(*this, this);
  webBg_ = new QWidget(this);
  web_ = new WebView(webBg_);
  Web_Face2();
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &UploadTestHost::tick);
  timer_.start();
}

// Defined here, where MessionGO is a complete type, because the unique_ptr has to delete it.
UploadTestHost::~UploadTestHost() = default;

void UploadTestHost::Web_Face2() { WebFaces::placeOverUpload(webBg_, web_); }

bool UploadTestHost::openUploadFace() {
  QEventLoop loop;
  bool loaded = false;
  // Connected before UpLoad_Face() so that an early completion is not missed; quit() on a loop not
  // yet running has no effect, hence the flag.
  const auto done = connect(web_, &WebView::DownloadComplete, &loop, [&] {
    loaded = true;
    loop.quit();
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  panel_->UpLoad_Face();
  Web_Face2();
  if (!loaded) loop.exec();
  disconnect(done);
  return loaded;
}

void UploadTestHost::tick() {
  if (!runner_->UpLoading() || runner_->FileSize() == 0) return;
  const double sent = runner_->SendBytes();
  const double total = runner_->FileSize();
  panel_->SetProgressBarVal(sent / total);
  panel_->setLoadText(TransferFigures::progressLine(sent, total));
  // Bytes since the last tick stand for bytes per second at the timer's pace: 300000 then 500000
  // gives 200000. The first tick has no earlier count, so it shows no speed.
  if (lastSendBytes_ != 0 && lastSendBytes_ < runner_->SendBytes()) {
    panel_->setSpeedText(TransferFigures::speedLine(double(runner_->SendBytes() - lastSendBytes_)));
  }
  lastSendBytes_ = runner_->SendBytes();
  panel_->setFileNameText(QStringLiteral("文件名：") + runner_->FileName());
  panel_->setFileSizeText(QStringLiteral("文件大小：") + SubM::FormatSize(total, 2));
}
