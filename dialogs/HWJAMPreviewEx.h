// The file dialogs of the editor: an open dialog that can show or hide the side bar of places,
// a save dialog, and an open dialog with a preview pane below the standard controls. They run
// on Qt's own file dialog (not the desktop's), so that the pane can live inside it.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFileDialog;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace quarvel {

class ModalHost;

// The dialog options the commands set (named after the common dialog's flags). Qt's dialog has
// no help button and no read-only box, so ofShowHelp and ofHideReadOnly change nothing there.
enum DialogOption : unsigned {
  ofHideReadOnly = 1u << 0,
  ofEnableSizing = 1u << 1,  // absent: the dialog keeps the size it is laid out with
  ofShowHelp = 1u << 2,
  ofOverwritePrompt = 1u << 3,  // save dialogs ask before an existing file is replaced
  ofOldStyleDialog = 1u << 4,
};
using DialogOptions = unsigned;
// What a new dialog starts with.
constexpr DialogOptions kDefaultDialogOptions = ofHideReadOnly | ofEnableSizing;

class THWJAMOpenDialogEx : public QObject {
  Q_OBJECT
 public:
  THWJAMOpenDialogEx(QWidget* owner, ModalHost& host);
  ~THWJAMOpenDialogEx() override;

  bool ShowPlacesBar = true;
  QString InitialDir;  // folder the dialog starts in; empty leaves the choice to Qt
  // The proposed name before Execute, the chosen full path after it; unchanged on Cancel.
  // While the dialog runs it follows the current selection (so the preview can read it).
  QString FileName;
  QString Filter;  // "Description|*.EXT|Description|*.*" pairs
  // The filter shown first, counted from 1 among Filter's pairs; after Execute, the one chosen.
  int FilterIndex = 1;
  // Save dialogs: a chosen name without an extension (no dot in its last component) gets the
  // chosen filter's, so that the filter decides the kind of file ("All files" adds none).
  bool AddFilterExtension = false;
  QString Title;
  DialogOptions Options = kDefaultDialogOptions;

  // Shows the dialog modally through the host; true when the user confirmed a file.
  virtual bool Execute();
  // Qt's dialog always has its side bar of places.
  static bool IsPlacesBarSupported();

  virtual bool isSaveDialog() const { return false; }
  virtual bool hasPreview() const { return false; }

  // Builds and runs the real dialog; called by the widget host. The dialog exists only while
  // this runs.
  bool runModal();
  // The running dialog, while runModal is in progress (for tests that drive it).
  QFileDialog* activeDialog() const { return dialog_; }

 protected:
  // Lets a subclass add to the dialog after it is built and before it is shown.
  virtual void prepare(QFileDialog& dialog);
  // Undoes prepare after the dialog has closed, before it is destroyed.
  virtual void finish(QFileDialog& dialog);
  // The selection of the running dialog moved; FileName already holds the new path.
  virtual void selectionChanged() {}
  QWidget* owner() const { return owner_; }
  ModalHost& host() const { return *host_; }

 private:
  QWidget* owner_;
  ModalHost* host_;
  QFileDialog* dialog_ = nullptr;
};

class THWJAMSaveDialogEx : public THWJAMOpenDialogEx {
  Q_OBJECT
 public:
  using THWJAMOpenDialogEx::THWJAMOpenDialogEx;
  bool Execute() override;
  bool isSaveDialog() const override { return true; }
};

class THWJAMOpenPreviewDialogEx;
// The owner's preview handler: the dialog that asks and the lower-case extension of the
// selected file including its dot ("" when it has none).
using TPreviewNotify = std::function<void(THWJAMOpenPreviewDialogEx& sender, const QString& ext)>;

class PreviewPicture;

class THWJAMOpenPreviewDialogEx : public THWJAMOpenDialogEx {
  Q_OBJECT
 public:
  THWJAMOpenPreviewDialogEx(QWidget* owner, ModalHost& host);
  ~THWJAMOpenPreviewDialogEx() override;

  bool Execute() override;
  bool hasPreview() const override { return true; }

  TPreviewNotify OnPreview;

  // The pane's controls; they exist from construction on and belong to the dialog.
  QLabel* CaptionPanel;
  QFrame* MemoPanel;
  QLabel* InfoPanel;
  QPlainTextEdit* InfoMemo;
  QLabel* PreviewBox;

  // Refreshes the pane for FileName: clears the whole pane and, for an existing file, asks
  // OnPreview. An error escaping OnPreview goes to the default error handler.
  void UpdatePreview();
  // Gives the pane a picture; it is shown fitted into 128 x 128 with linear filtering, centred,
  // instead of the box's "No preview". A null picture brings the caption back.
  void setPreviewPicture(const QImage& picture);
  // The no-preview state: no picture, "Number of textures : " and an empty memo.
  void clearPane();
  // The picture given last since the refresh (null when none).
  QImage previewPicture() const;
  // Where that picture is drawn inside PreviewBox (empty when there is none).
  QRect previewPictureRect() const;
  // The pane holding the controls (inside the dialog while it runs).
  QWidget* previewPane() const { return pane_.get(); }

 protected:
  void prepare(QFileDialog& dialog) override;
  void finish(QFileDialog& dialog) override;
  void selectionChanged() override;

 private:
  std::unique_ptr<QWidget> pane_;
  PreviewPicture* picture_;
};

// Size of the picture frame.
constexpr int kPreviewSize = 128;

// Where a picture of the given size is drawn in the square frame: scaled by the smaller of
// box / width and box / height, the other side rounded to the nearest pixel, centred.
QRect fitPreviewPicture(QSize picture, int box = kPreviewSize);

// The lower-case extension of a path, dot included, from the last dot after the last separator;
// empty when there is none.
QString previewExtension(const QString& path);

// The extension, dot included and in lower case, that filter number index (from 1) of a
// "Description|*.A;*.B|..." filter gives a name: that of its first pattern, when that is "*.EXT"
// with a plain EXT; empty otherwise.
QString filterExtension(const QString& filter, int index);

// path with the extension of the chosen filter added when its last component has no dot.
QString withFilterExtension(const QString& path, const QString& filter, int index);

// "Description|*.A;*.B|..." as Qt name filters ("Description (*.A *.B)"); "*.*" becomes "*" so
// that names without a dot are listed too.
QStringList toNameFilters(const QString& filter);

// The extension most recently passed to a preview handler; kept between dialogs.
extern QString PreviewExt;

}  // namespace quarvel
