/*
 * Drives the upload panel, from picking a file to handing the finished task to the runner.
 * PreparedTask_ carries the work: pick() fills it, the storage and category handlers change it,
 * and Image7_Click adds the editor's text and submits a copy. After a stored submission the list
 * is read again from the task store, the panel is emptied and the runner is started. The host
 * supplies the web view and the runner; either may be null, and the code tests for that before
 * use. Runner signals update the status line and reload the list, while the transfer figures
 * arrive through the small setters at the end.
 */
#include "client/ui/frm_upload.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

#include "client/digest/DigestServerInstall.h"
#include "client/frontend/Frontend.h"
#include "client/install/EditorPage.h"
#include "client/state/Variable.h"
#include "client/tasks/MessionGO.h"
#include "client/tasks/MessionStore.h"
#include "client/tasks/UpQuerer.h"
#include "client/tasks/UploadChecks.h"
#include "client/ui/ChoiceMenu.h"
#include "client/ui/FileChooser.h"
#include "client/ui/HoverPictureButton.h"
#include "client/ui/MouseReportingLink.h"
#include "client/ui/SiteLinks.h"
#include "client/ui/WindowWork.h"
#include "client/ui/skin/Palette.h"
#include "client/ui/skin/SkinPicture.h"
#include "client/ui/skin/Twips.h"
#include "client/ui/skin/VbColor.h"
#include "client/ui/web/WebView.h"
#include "client/words/WordSplitter.h"
#include "platform/Paths.h"

// Linux file names need no extension: "*" is what the label's "*.*" means there.
const QString frm_upload::kFileFilter = QStringLiteral("所有文件(*.*) (*)");
// The comma list in the first brackets is wording for the user; the space-separated patterns in
// the last brackets are what the chooser filters by.
const QString frm_upload::kPictureFilter = QStringLiteral("所有图片文件(*.gif,*.jpg,*.bmp) (*.gif *.jpg *.bmp)");
const QString frm_upload::kChooserTitle = QStringLiteral("选择文件");
// Stands in the file label whenever no file is picked: after a cancelled choice and after
// Face_Init. It is display text only; whether a task exists is told by PreparedTask_.
const QString frm_upload::kNoFileText = QString(35, QLatin1Char('_'));
const QString frm_upload::kNotChosenText = QStringLiteral("未选择");

namespace {

const QString kSkin = QStringLiteral(":/skin/frm_upload/");
constexpr quint32 kRulesLinkColour = 0x000452F2u;
const QString kShared = QStringLiteral("共享");
const QString kPrivate = QStringLiteral("私藏");
const QString kLocked = QStringLiteral("加锁");

// Builds a resource path from a bare name, so picture("Image1") gives
// ":/skin/frm_upload/Image1.svg". buildControls uses the same name as the button's object name.
QString picture(const char* name) { return kSkin + QLatin1String(name) + QStringLiteral(".svg"); }

QFont labelFont(bool bold) {
  QFont font(QStringLiteral("宋体"), 9);
  font.setBold(bold);
  return font;
}

// Makes a label that belongs to its parent, so callers keep the pointer without deleting it. Since
// it ignores the mouse, anything that must react to a click, such as Label2_, cannot be made here.
QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& place, Qt::Alignment align, bool bold) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  label->setAlignment(align);
  label->setFont(labelFont(bold));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Palette::kDarkGreen);
  // Readable when disabled, yet plainly paler than the enabled dark green.
  palette.setColor(QPalette::Disabled, QPalette::WindowText, Palette::kDisabledText);
  label->setPalette(palette);
  // Labels on a button let its clicks through.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// A failure inside a list button, for the run log.
struct ListButtonFailure : std::runtime_error {
  // The text goes into the exception as UTF-8 through toStdString and is read back with
  // fromStdString in duilei_Click, so the Chinese wording survives the trip.
  ListButtonFailure(const QString& what, int code) : std::runtime_error(what.toStdString()), number(code) {}
  int number;
};
// These numbers end the log line, where 0 is used for any other standard exception. kTaskNotStored
// also decides that duilei_Click reloads the list, so the two causes must keep different values.
constexpr int kTaskNotStored = 1;
constexpr int kStoreRefused = 2;

}  // namespace

// The controls must exist before setPropertyEnabled, which dereferences them. The explicit hide
// keeps the panel out of sight when its parent is shown, until UpLoad_Face calls show. Without a
// runner the panel still works but gets no status or completion events.
frm_upload::frm_upload(UploadPanelHost& host, QWidget* parent)
    : QWidget(parent), host_(host), chooser_(&::FileChooser::openFile) {
  setFixedSize(Twips::size(10710, 5730));
  buildControls();
  setPropertyEnabled(false);
  hide();
  if (MessionGO* runner = host_.runner()) {
    connect(runner, &MessionGO::StutesChange, this, &frm_upload::StutesChange);
    connect(runner, &MessionGO::FileUpLoadFinished, this, &frm_upload::FileUpLoadFinished);
  }
}

// Creation order matters here, because a later sibling is stacked above an earlier one: labels
// come after the buttons they lie on, and the progress text after the pieces of the bar.
void frm_upload::buildControls() {
  const auto button = [this](const char* name, double l, double t, double w, double h) {
    auto* b = new HoverPictureButton(picture(name), this);
    b->setGeometry(Twips::rect(l, t, w, h));
    b->setObjectName(QLatin1String(name));
    return b;
  };
  images_[1] = button("Image1", 120, 240, 4845, 330);
  images_[2] = button("Image2", 5160, 240, 2025, 330);
  images_[3] = button("Image3", 120, 720, 2340, 330);
  images_[4] = button("Image4", 2565, 720, 2400, 330);
  images_[5] = button("Image5", 5640, 720, 1545, 330);
  images_[7] = button("Image7", 6000, 5220, 1260, 375);
  Image6_ = new QLabel(this);
  Image6_->setGeometry(Twips::rect(5160, 720, 390, 330));
  Image6_->setAlignment(Qt::AlignCenter);
  Image6_->setPixmap(SkinPicture::pixmapFor(this, picture("Image6"), Image6_->size()));

  // A label on a button keeps its place across but spans the button's height, so its text stands
  // in the button's middle as the button's own words do.
  const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  // Only the horizontal numbers are used from the twips rectangle; top and height are taken from
  // the button underneath. That button must therefore already have its geometry when this is
  // called.
  const auto onButton = [this, centre](const QString& text, double l, double w, const HoverPictureButton* under) {
    const QRect place = Twips::rect(l, 0, w, 0);
    return makeLabel(this, text, QRect(place.left(), under->y(), place.width(), under->height()), centre, false);
  };
  txt_selectfile_ = onButton(QString(30, QLatin1Char('.')), 120, 3285, images_[1]);
  txt_selectsave_ = onButton(kShared, 5175, 765, images_[2]);
  txt_selectptype_ = onButton(kNotChosenText, 135, 1095, images_[3]);
  txt_selectmtype_ = onButton(kNotChosenText, 2580, 1155, images_[4]);
  // A file name may look like markup. Without plain text the label would detect it and render a
  // name such as "<b>a</b>.txt" as bold text instead of showing it as it is.
  txt_selectfile_->setTextFormat(Qt::PlainText);

  auto* warningBand = new StaticPicture(picture("upload_msg_bg"), this);
  warningBand->setGeometry(Twips::rect(200, 5235, 5700, 345));
  auto* warning = makeLabel(this, QStringLiteral("严禁上传色情 政治 病毒 加密码文件 发现即删ID."),
                            Twips::rect(300, 5310, 4140, 255), left, false);
  warning->setIndent(Twips::toPx(330));  // after the band's warning sign
  // The rules behind the warning, at the band's end.
  Label2_ = new MouseReportingLink(QStringLiteral("文件管理条例"), this);
  Label2_->setObjectName(QStringLiteral("Label2"));
  Label2_->setFont(labelFont(true));
  Label2_->setColor(VbColor::toColor(kRulesLinkColour));
  Label2_->adjustSize();
  Label2_->move(Twips::point(4560, 5310));
  connect(Label2_, &MouseReportingLink::Click, this, [] { frontend().openAddress(SiteLinks::help()); });

  // The right-hand column.
  load_img_bg_ = new StaticPicture(picture("load_img_bg"), this);
  load_img_bg_->setGeometry(Twips::rect(7560, 120, 3045, 300));
  load_img_left_ = new StaticPicture(picture("load_img_left"), this);
  load_img_left_->resize(Twips::size(150, 300));
  load_img_center_ = new StaticPicture(picture("load_img_center"), this);
  load_img_center_->resize(Twips::size(1095, 300));
  load_img_right_ = new StaticPicture(picture("load_img_right"), this);
  load_img_right_->resize(Twips::size(120, 300));
  load_txt_ = makeLabel(this, QStringLiteral("0B/0B 00.00%"), Twips::rect(7680, 180, 2775, 225), centre, true);
  txt_upload_filename_ = makeLabel(this, QStringLiteral("文件名："), Twips::rect(7680, 600, 2820, 180), left, true);
  txt_upload_filesize_ = makeLabel(this, QStringLiteral("文件大小："), Twips::rect(7680, 1050, 2895, 255), left, true);
  txt_upload_xx_ = makeLabel(this, QStringLiteral("速度："), Twips::rect(7680, 1515, 2895, 255), left, true);
  txt_upload_yy_ = makeLabel(this, QStringLiteral("传送状态："), Twips::rect(7680, 1935, 2775, 180), left, true);
  // Places the two end pieces and hides the middle one. Until this call those pieces have a size
  // but no position, so it has to follow the creation of all four pictures.
  SetProgressBarVal(0);

  duilei_[3] = button("duilei3", 7680, 2700, 555, 255);
  duilei_[4] = button("duilei4", 8280, 2700, 555, 255);
  duilei_[2] = button("duilei2", 8880, 2700, 555, 255);
  duilei_[0] = button("duilei0", 10035, 2700, 210, 270);
  duilei_[1] = button("duilei1", 10290, 2700, 210, 270);
  // These two buttons stay hidden, and duilei_Click does nothing for their indexes. They still
  // exist so that the connecting loop below can run over the whole array.
  duilei_[0]->hide();
  duilei_[1]->hide();

  List1_ = new QListWidget(this);
  List1_->setGeometry(Twips::rect(7680, 3000, 2850, 2550));
  List1_->setFont(labelFont(false));
  List1_->setFrameShape(QFrame::NoFrame);
  // A line ends in its tag, which is there to find the task again: the list clips it.
  List1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The five colours fill the placeholders in order: list face, text, border, selected face,
  // selected text. Changing the order of the arguments changes the look without any compile error.
  List1_->setStyleSheet(QStringLiteral("QListWidget { background: %1; color: %2; border: 1px solid %3;"
                                       " border-radius: 2px; }"
                                       "QListWidget::item { padding: 1px 2px; }"
                                       "QListWidget::item:selected { background: %4; color: %5; }")
                            .arg(Palette::kListFace.name(), Palette::kBoxText.name(), Palette::kBoxBorder.name(),
                                 Palette::kSelection.name(), Palette::kSelectionText.name()));

  connect(images_[1], &HoverPictureButton::Clicked, this, &frm_upload::Image1_Click);
  connect(images_[2], &HoverPictureButton::Clicked, this, &frm_upload::Image2_Click);
  connect(images_[3], &HoverPictureButton::Clicked, this, &frm_upload::Image3_Click);
  connect(images_[4], &HoverPictureButton::Clicked, this, &frm_upload::Image4_Click);
  connect(images_[5], &HoverPictureButton::Clicked, this, &frm_upload::Image5_Click);
  connect(images_[7], &HoverPictureButton::Clicked, this, &frm_upload::Image7_Click);
  // The index is captured by value, so each button reports its own number. A captured reference
  // would refer to a loop variable that is gone by the time of the click.
  for (int i = 0; i < 5; ++i) connect(duilei_[i], &HoverPictureButton::Clicked, this, [this, i] { duilei_Click(i); });
}

// An index outside 0 to 7 gives null instead of reading past the array. Slots 0 and 6 get no
// button in buildControls; Image6 is a plain label with its own pointer.
HoverPictureButton* frm_upload::Image(int index) const { return index >= 0 && index < 8 ? images_[index] : nullptr; }
HoverPictureButton* frm_upload::duilei(int index) const { return index >= 0 && index < 5 ? duilei_[index] : nullptr; }

void frm_upload::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SkinPicture::paint(painter, QRectF(rect()), picture("background"));
}

// ---- faces -----------------------------------------------------------------------------------

void frm_upload::UpLoad_Face() {
  move(Twips::point(345, 855));
  show();
  if (WebView* web = host_.web()) {
    // The web view's container stands in front of the panel.
    if (QWidget* container = web->parentWidget(); container && container != parentWidget()) container->raise();
    else web->raise();
    web->Navigate(Paths::dataFolder() + QStringLiteral("\\cache\\ubb.mht"));
  }
  SetProgressBarVal(0);
  txt_upload_filesize_->setText(QStringLiteral("文件大小：0B"));
  txt_upload_xx_->setText(QStringLiteral("速度：0B/s"));
  txt_upload_yy_->setText(QStringLiteral("传送状态：停止"));
  load_txt_->setText(QStringLiteral("0B/0B 00.00%"));
  txt_upload_filename_->setText(QStringLiteral("文件名："));
}

// Switches storage mode, categories and picture together with the labels lying on them, so the
// text pales with its button. Picking a file and submitting are left out and stay available. The
// casts give the list one common element type.
void frm_upload::setPropertyEnabled(bool enabled) {
  propertyEnabled_ = enabled;
  for (QWidget* w :
       {static_cast<QWidget*>(images_[2]), static_cast<QWidget*>(images_[3]), static_cast<QWidget*>(images_[4]),
        static_cast<QWidget*>(images_[5]), static_cast<QWidget*>(txt_selectsave_),
        static_cast<QWidget*>(txt_selectptype_), static_cast<QWidget*>(txt_selectmtype_)}) {
    w->setEnabled(enabled);
  }
}

// Puts the labels back to the state with no file. It changes neither PreparedTask_ nor the storage
// mode label, so Image7_Click deals with those itself.
void frm_upload::Face_Init() {
  setPropertyEnabled(false);
  txt_selectfile_->setText(kNoFileText);
  txt_selectptype_->setText(kNotChosenText);
  txt_selectmtype_->setText(kNotChosenText);
}

// ---- the editor page -------------------------------------------------------------------------

void frm_upload::resetEditor() {
  WebView* web = host_.web();
  if (!web) return;
  const WebDocument doc = web->Document();
  // The switch to code mode comes first and queued events run before the text area is looked up,
  // the same order as in editorText. Those events can include other handlers of this window.
  doc.getElementById(EditorPage::kCodeModeSwitch).click();
  QCoreApplication::processEvents();
  doc.getElementById(EditorPage::kTextArea).setInnerText(QString());
}

// Reports through found whether there was an editor at all, which an empty result alone cannot
// tell. Image7_Click relies on this: an emptied editor clears the task's description, while a
// missing one leaves it alone. The pointer must not be null.
QString frm_upload::editorText(bool* found) {
  *found = false;
  WebView* web = host_.web();
  if (!web) return {};
  const WebDocument doc = web->Document();
  doc.getElementById(EditorPage::kCodeModeSwitch).click();
  QCoreApplication::processEvents();
  const WebElement area = doc.getElementById(EditorPage::kTextArea);
  if (area.isNull()) return {};
  *found = true;
  // The text area's value: what the user typed, not the markup it started with.
  return area.innerText();
}

// ---- picking a file --------------------------------------------------------------------------

void frm_upload::Image1_Click() {
  // The chooser is handed over as a function, so it opens only after pick() has cleared the
  // earlier choices. An unset chooser counts as a cancelled choice.
  pick([this] { return chooser_ ? chooser_(window(), kChooserTitle, kFileFilter) : QString(); });
}

void frm_upload::pickFile(const QString& path) {
  // Capturing the path by reference is enough because pick() calls the function before it returns
  // and does not keep it.
  pick([&path] { return path; });
}

// Shared path for the chooser and for a path given directly. Categories and description are
// cleared before the choice is made, so cancelling does not bring them back. The properties are
// enabled again only when the checks accept the file.
void frm_upload::pick(const std::function<QString()>& choose) {
  const WindowWork working;
  setPropertyEnabled(false);
  txt_selectptype_->setText(kNotChosenText);
  txt_selectmtype_->setText(kNotChosenText);
  resetEditor();

  QString path = choose();
  // Keeps what stands before the first null character: "a.txt", null, "b" becomes "a.txt", and a
  // path without one is unchanged.
  path = path.section(QChar(0), 0, 0);
  if (path.isEmpty()) {
    // The categories and the description are gone already: the earlier task goes with them,
    // so what the panel shows and what would be submitted agree.
    PreparedTask_.reset();
    txt_selectfile_->setText(kNoFileText);
    return;
  }
  txt_selectfile_->setText(QFileInfo(path).fileName());
  // A new task starts shared with no lock.
  txt_selectsave_->setText(kShared);
  // The picture belonged to the earlier file, so both its path and its thumbnail go back to the
  // empty state.
  picture_.clear();
  Image6_->setPixmap(SkinPicture::pixmapFor(this, picture("Image6"), Image6_->size()));

  DigestServerInstall::ensureAnswering(path);
  MessionInfo task;
  // The check fills task by reference and its result decides what is kept. Accepted stores it and
  // opens the properties; TagFailed stores it but leaves them disabled; Refused drops it, so no
  // earlier task can be submitted under the new file's name.
  switch (UploadChecks::pickFile(task, path)) {
    case UploadChecks::PickResult::Accepted:
      PreparedTask_ = task;
      setPropertyEnabled(true);
      QCoreApplication::processEvents();
      break;
    case UploadChecks::PickResult::TagFailed: PreparedTask_ = task; break;
    case UploadChecks::PickResult::Refused: PreparedTask_.reset(); break;
  }
}

// ---- storage mode ----------------------------------------------------------------------------

void frm_upload::Image2_Click() {
  if (!PreparedTask_) return;
  // An empty result leaves the mode untouched, whereas kClosed falls through to mode 0, shared.
  const std::optional<int> choice = ChoiceMenu::open(images_[2], {{kShared, 0}, {kPrivate, 1}, {kLocked, 2}}, 3, 3);
  if (!choice) return;
  int mode = *choice;
  if (mode == ChoiceMenu::kClosed || mode < 0 || mode > 2) mode = 0;
  if (mode == 2) txt_selectsave_->setText(kLocked);
  // The mode that counts is the one returned, not the one clicked. If the user picks 2 and 0 comes
  // back, the label first reads locked and then returns to shared.
  mode = UploadChecks::chooseStorageMode(*PreparedTask_, qint16(mode));
  txt_selectsave_->setText(mode == 0 ? kShared : mode == 1 ? kPrivate : kLocked);
}

// ---- categories ------------------------------------------------------------------------------

std::optional<int> frm_upload::openCategoryMenu(QWidget* anchor, const SubM::CategoryList& list, int rows) {
  QList<ChoiceMenu::Item> items;
  for (qsizetype i = 0; i < list.names.size(); ++i) {
    // A name without an identifier of its own cannot be chosen.
    if (list.names.at(i).trimmed().isEmpty() || !list.idAt(i)) continue;
    items.append({list.names.at(i), int(i)});
  }
  return ChoiceMenu::open(anchor, items, int(list.names.size()), rows);
}

// Asks for the categories that fit the file's extension, then leads straight on to the secondary
// ones. No reply ends it silently and a refusal shows its reason; in both cases the current choice
// stays and the second menu is not opened.
void frm_upload::Image3_Click() {
  const WindowWork working;
  if (!PreparedTask_) return;
  const SubM::CategoryList list = SubM::getptype(PreparedTask_->FileExt());
  if (list.outcome == SubM::CategoryList::Outcome::NoReply) return;
  if (list.outcome == SubM::CategoryList::Outcome::Refused) {
    frontend().notice(list.refusal);
    return;
  }
  primary_ = list;
  const std::optional<int> choice = openCategoryMenu(images_[3], primary_, 18);
  // PreparedTask_ is tested again because it is a member that may have changed while the menu was
  // open.
  if (choice && *choice != ChoiceMenu::kClosed && PreparedTask_) {
    txt_selectptype_->setText(primary_.names.at(*choice));
    PreparedTask_->setpTypeID(primary_.idAt(*choice).value_or(0));
    // The secondary category was chosen under the previous primary one, so its identifier and
    // label are cleared together.
    PreparedTask_->setmTypeID(0);
    txt_selectmtype_->setText(kNotChosenText);
  }
  QCoreApplication::processEvents();
  // Runs even when the first menu was closed without a choice. If a primary category was set
  // earlier, the user can then still change the secondary one.
  Image4_Click();
}

void frm_upload::Image4_Click() {
  const WindowWork working;
  // Identifiers start at 1 here; 0 is what Image3_Click stores when none is known, and it stops
  // the request.
  if (!PreparedTask_ || PreparedTask_->pTypeID() < 1) return;
  const SubM::CategoryList list = SubM::getmtype(PreparedTask_->pTypeID());
  if (list.outcome == SubM::CategoryList::Outcome::NoReply) return;
  if (list.outcome == SubM::CategoryList::Outcome::Refused) {
    frontend().notice(list.refusal);
    return;
  }
  secondary_ = list;
  const std::optional<int> choice = openCategoryMenu(images_[4], secondary_, 10);
  if (choice && *choice != ChoiceMenu::kClosed && PreparedTask_) {
    txt_selectmtype_->setText(secondary_.names.at(*choice));
    PreparedTask_->setmTypeID(secondary_.idAt(*choice).value_or(0));
  }
  // Reached after a closed menu as well, so the description help does not depend on a secondary
  // category having been chosen.
  openDescriptionHelper();
}

// Offers help only when there is an editor to write into, a task, and a primary category that maps
// to a kind. That kind is worked out from the label's text, so changing the wording shown there
// affects this step.
void frm_upload::openDescriptionHelper() {
  WebView* web = host_.web();
  if (!web || !PreparedTask_ || web->Document().getElementById(EditorPage::kTextArea).isNull()) return;
  const std::optional<Titles::Kind> type = Titles::kindOfCategory(txt_selectptype_->text());
  if (!type) return;
  const QString name = PreparedTask_->FileName();
  QString key = WordSplitter().Run(name, *type);
  // Removes one leading separator: "|abc|def" becomes "abc|def". If nothing is left, as with "|"
  // alone, the file name serves as the key.
  if (key.startsWith(QLatin1Char('|'))) key.remove(0, 1);
  if (key.isEmpty()) key = name;
  if (helper_) helper_(key, *type);
}

// ---- the picture -----------------------------------------------------------------------------

void frm_upload::Image5_Click() {
  QString path = chooser_ ? chooser_(window(), kChooserTitle, kPictureFilter) : QString();
  path = path.section(QChar(0), 0, 0);
  if (path.isEmpty()) return;
  const QImage image(path);
  // A file that cannot be read as an image changes nothing, so the earlier thumbnail and path
  // remain.
  if (image.isNull()) return;
  // The picture stays on this computer: a reminder on the panel of what the file is.
  picture_ = path;
  // Scales in device pixels and then marks the pixmap with the ratio, which keeps it sharp. At
  // ratio 2, a label of 26 by 22 gets a picture of at most 52 by 44 pixels, drawn at no more than
  // 26 by 22.
  const qreal ratio = devicePixelRatioF();
  QPixmap thumb =
      QPixmap::fromImage(image.scaled(Image6_->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  thumb.setDevicePixelRatio(ratio);
  Image6_->setPixmap(thumb);
  Image6_->setToolTip(QFileInfo(path).fileName());
}

// ---- submission ------------------------------------------------------------------------------

void frm_upload::Image7_Click() {
  const WindowWork working;
  // Submission works on a copy. With no prepared task an empty one is passed on, which leaves the
  // answer to UploadChecks::submit.
  MessionInfo task = PreparedTask_.value_or(MessionInfo());
  bool found = false;
  const QString text = editorText(&found);
  if (found) task.setContent(text);
  // The text is written back before the checks, so after a refusal the prepared task holds the
  // same description as the copy that was tried.
  if (PreparedTask_) PreparedTask_->setContent(task.Content());

  switch (UploadChecks::submit(task)) {
    case UploadChecks::SubmitResult::Refused: return;
    case UploadChecks::SubmitResult::NotStored:
      frontend().notice(QStringLiteral("任务未能保存，请查看运行日志。"));
      return;
    case UploadChecks::SubmitResult::Stored: break;
  }
  RefreshMession();
  // From here PreparedTask_ holds a value in either case, so handlers that only test for its
  // presence would pass. Face_Init disables their buttons until the next accepted file.
  if (PreparedTask_) PreparedTask_->Init();
  else PreparedTask_ = MessionInfo();
  if (WebView* web = host_.web()) web->Document().getElementById(EditorPage::kTextArea).setInnerText(QString());
  Face_Init();
  txt_selectsave_->setText(kShared);
  // Comes last: the task is stored and listed and the panel is reset before the runner is told to
  // go.
  if (MessionGO* runner = host_.runner()) runner->GO();
}

// ---- the task list ---------------------------------------------------------------------------

void frm_upload::RefreshMession() {
  QString problem;
  const QStringList lines = UpQuerer::RefreshMession(&problem);
  List1_->clear();
  List1_->addItems(lines);
  if (!problem.isEmpty()) Variable::WriteLog(QStringLiteral("{UpQuerer.RefreshMession()}:") + problem);
}

void frm_upload::deleteSelected() {
  QListWidgetItem* line = List1_->currentItem();
  // The current item can remain current without being selected, so both are tested; otherwise a
  // task the user has not marked could be deleted.
  if (!line || !line->isSelected()) return;
  const QString tag = MessionStore::tagOfListLine(line->text());
  const std::optional<MessionInfo> task = UpQuerer::getMession(tag);
  if (!task) throw ListButtonFailure(QStringLiteral("任务不在列表文件中: ") + tag, kTaskNotStored);
  if (!task->Delete()) throw ListButtonFailure(QStringLiteral("任务未能删除: ") + tag, kStoreRefused);
  // The line goes only after the store has deleted the task, so a failure leaves it visible.
  // takeItem hands ownership to the caller, hence the delete.
  delete List1_->takeItem(List1_->row(line));
}

// Index 3 starts the runner, 4 aborts it and 2 deletes the selected task. Standard exceptions end
// here in the log, because they must not travel out of a slot into Qt's event handling.
void frm_upload::duilei_Click(int Index) {
  const WindowWork working;
  try {
    MessionGO* runner = host_.runner();
    switch (Index) {
      case 3:
        if (runner) runner->GO();
        break;
      case 4:
        if (runner) runner->Abort();
        break;
      case 2: deleteSelected(); break;
      default: break;
    }
  } catch (const ListButtonFailure& failure) {
    // This handler has to stand before the one for std::exception, which would match the derived
    // type too and lose the number.
    Variable::WriteLog(QStringLiteral("{btn_Frm.duilei_Click(%1)}").arg(Index) +
                       QString::fromStdString(failure.what()) + QStringLiteral(" 错误 ") +
                       QString::number(failure.number));
    // The list shows the store again, so a line that was stale goes.
    if (failure.number == kTaskNotStored) RefreshMession();
  } catch (const std::exception& failure) {
    Variable::WriteLog(QStringLiteral("{btn_Frm.duilei_Click(%1)}").arg(Index) +
                       QString::fromStdString(failure.what()) + QStringLiteral(" 错误 0"));
  }
}

// ---- the runner's events ---------------------------------------------------------------------

void frm_upload::StutesChange(const QString& text) {
  txt_upload_yy_->setText(QStringLiteral("传输状态：") + text);
  txt_upload_yy_->setToolTip(text);
}

void frm_upload::FileUpLoadFinished() {
  // Resets the host's transfer ticker first, so figures kept from the finished transfer do not
  // carry over into the next one.
  host_.transferEnded();
  host_.showMsg(QStringLiteral("结束了一个任务，刷新列表...."));
  RefreshMession();
}

// ---- the transfer figures --------------------------------------------------------------------

void frm_upload::SetProgressBarVal(double pbv) {
  if (pbv < 0 || pbv > 1) pbv = 1;
  const QRect bg = load_img_bg_->geometry();
  // Only the space between the two end pieces is scaled. With a band of 203 pixels and ends of 10
  // and 8, a value of 0.5 gives 185 * 0.5 = 92.5, cut to 92. At 0 the ends touch and the middle is
  // hidden.
  const int centre = int((bg.width() - load_img_left_->width() - load_img_right_->width()) * pbv);
  load_img_left_->move(bg.topLeft());
  load_img_center_->setGeometry(bg.left() + load_img_left_->width(), bg.top(), centre, bg.height());
  load_img_right_->move(load_img_center_->x() + centre, bg.top());
  load_img_center_->setVisible(centre > 0);
}

// These setters change text only. The bar does not follow the percentage written here and has to
// be moved through SetProgressBarVal.
void frm_upload::setLoadText(const QString& text) { load_txt_->setText(text); }
void frm_upload::setSpeedText(const QString& text) { txt_upload_xx_->setText(text); }
void frm_upload::setFileNameText(const QString& text) { txt_upload_filename_->setText(text); }
void frm_upload::setFileSizeText(const QString& text) { txt_upload_filesize_->setText(text); }
