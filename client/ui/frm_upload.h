#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include "client/service/CategoryRequests.h"
#include "client/tasks/MessionInfo.h"
#include "client/ui/MainWindowParts.h"
#include "client/words/TitleKind.h"

class HoverPictureButton;
class MouseReportingLink;
class QLabel;
class QListWidget;
class StaticPicture;

// The upload panel of the main window: picking a file and having it accepted, its storage mode
// and two categories, the description in the editor page the web view shows over the panel,
// the submission, the task list with start, stop and delete, and the running transfer. The
// checks and their messages are the core's (UploadChecks); the panel only asks and shows.
class frm_upload final : public QWidget, public TransferDisplay {
  Q_OBJECT

 public:
  // The open-file dialog: the chosen path, or "" when cancelled.
  using FileChooser = std::function<QString(QWidget* owner, const QString& title, const QString& filter)>;
  // The description helper for a key (titles found in the file name) and the kind of its titles.
  using DescriptionHelper = std::function<void(const QString& key, Titles::Kind type)>;

  // The dialogs' filters: the label the user sees, then the patterns.
  static const QString kFileFilter;
  static const QString kPictureFilter;
  static const QString kChooserTitle;
  // What txt_selectfile shows before any pick and after a submission.
  static const QString kNoFileText;
  static const QString kNotChosenText;

  explicit frm_upload(UploadPanelHost& host, QWidget* parent = nullptr);

  // Shows the panel at its place, the editor page in the web view, the transfer figures reset.
  void UpLoad_Face();
  bool PropertyEnabled() const { return propertyEnabled_; }
  void setPropertyEnabled(bool enabled);
  // After a submission: the choices disabled, no file, no categories.
  void Face_Init();

  void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
  void setDescriptionHelper(DescriptionHelper helper) { helper_ = std::move(helper); }

  // The clicks.
  void Image1_Click();  // pick a file
  // A file given from outside the dialog (a drop, "open with"): the same checks as a pick.
  void pickFile(const QString& path);
  void Image2_Click();           // storage mode
  void Image3_Click();           // primary category, then the secondary one
  void Image4_Click();           // secondary category and the description helper
  void Image5_Click();           // a picture to go with the file (shown on Image6)
  void Image7_Click();           // submit
  void duilei_Click(int Index);  // 3 start, 4 stop, 2 delete

  // Refills the task list from the store.
  void RefreshMession();

  // TransferDisplay: the main window's one-second tick.
  void SetProgressBarVal(double pbv) override;
  void setLoadText(const QString& text) override;
  void setSpeedText(const QString& text) override;
  void setFileNameText(const QString& text) override;
  void setFileSizeText(const QString& text) override;

  const std::optional<MessionInfo>& PreparedTask() const { return PreparedTask_; }
  const QString& chosenPicture() const { return picture_; }
  QLabel* Image6() const { return Image6_; }

  // The controls, by their names.
  HoverPictureButton* Image(int index) const;
  HoverPictureButton* duilei(int index) const;
  QLabel* txt_selectfile() const { return txt_selectfile_; }
  MouseReportingLink* Label2() const { return Label2_; }  // the rules link "文件管理条例"
  QLabel* txt_selectsave() const { return txt_selectsave_; }
  QLabel* txt_selectptype() const { return txt_selectptype_; }
  QLabel* txt_selectmtype() const { return txt_selectmtype_; }
  QLabel* load_txt() const { return load_txt_; }
  QLabel* txt_upload_filename() const { return txt_upload_filename_; }
  QLabel* txt_upload_filesize() const { return txt_upload_filesize_; }
  QLabel* txt_upload_xx() const { return txt_upload_xx_; }
  QLabel* txt_upload_yy() const { return txt_upload_yy_; }
  QListWidget* List1() const { return List1_; }
  StaticPicture* load_img_center() const { return load_img_center_; }
  StaticPicture* load_img_right() const { return load_img_right_; }
  StaticPicture* load_img_bg() const { return load_img_bg_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildControls();
  void resetEditor();
  void pick(const std::function<QString()>& choose);
  QString editorText(bool* found);
  void StutesChange(const QString& text);
  void FileUpLoadFinished();
  void deleteSelected();
  // The category menu of a list below anchor: the chosen position, kClosed, or nothing.
  std::optional<int> openCategoryMenu(QWidget* anchor, const SubM::CategoryList& list, int rows);
  void openDescriptionHelper();

  UploadPanelHost& host_;
  std::optional<MessionInfo> PreparedTask_{MessionInfo()};
  SubM::CategoryList primary_;
  SubM::CategoryList secondary_;
  QString picture_;
  bool propertyEnabled_ = false;
  FileChooser chooser_;
  DescriptionHelper helper_;

  HoverPictureButton* images_[8] = {};
  HoverPictureButton* duilei_[5] = {};
  QLabel* Image6_ = nullptr;
  QLabel* txt_selectfile_ = nullptr;
  MouseReportingLink* Label2_ = nullptr;
  QLabel* txt_selectsave_ = nullptr;
  QLabel* txt_selectptype_ = nullptr;
  QLabel* txt_selectmtype_ = nullptr;
  StaticPicture* load_img_bg_ = nullptr;
  StaticPicture* load_img_left_ = nullptr;
  StaticPicture* load_img_center_ = nullptr;
  StaticPicture* load_img_right_ = nullptr;
  QLabel* load_txt_ = nullptr;
  QLabel* txt_upload_filename_ = nullptr;
  QLabel* txt_upload_filesize_ = nullptr;
  QLabel* txt_upload_xx_ = nullptr;
  QLabel* txt_upload_yy_ = nullptr;
  QListWidget* List1_ = nullptr;
};
