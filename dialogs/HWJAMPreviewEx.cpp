#include "dialogs/HWJAMPreviewEx.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "ui/error_handler.h"
#include "ui/modal_host.h"

namespace quarvel {

QString PreviewExt;

// The picture inside PreviewBox. It draws nothing while it has no picture, so the box's own
// "No preview" shows through.
class PreviewPicture : public QWidget {
 public:
  explicit PreviewPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FPreviewImage"));
    setGeometry(0, 0, kPreviewSize, kPreviewSize);
  }

  void setPicture(const QImage& picture) {
    picture_ = picture;
    rect_ = fitPreviewPicture(picture.size(), kPreviewSize);
    shown_ = rect_.isEmpty() ? QImage()
                             : picture.scaled(rect_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
  }
  const QImage& picture() const { return picture_; }
  QRect pictureRect() const { return rect_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (shown_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(rect_.topLeft(), shown_);
  }

 private:
  QImage picture_;
  QImage shown_;
  QRect rect_;
};

namespace {

const QString kNoPreview = QStringLiteral("No preview");
const QString kNoTextures = QStringLiteral("Number of textures : ");

// The pane as drawn, from the top-left corner of the band below the standard controls; the band
// spans their width. A font whose lines need more makes the caption and the information line
// taller, and the band with them.
constexpr int kMargin = 8;
constexpr int kCaptionTop = 2;
constexpr int kCaptionHeight = 16;
constexpr int kBoxTop = 20;
constexpr int kGap = 4;  // between the picture and the texts, and between the two texts
constexpr int kInfoLeft = kMargin + kPreviewSize + kGap;
constexpr int kInfoHeight = 28;  // two lines
constexpr int kMemoHeight = kPreviewSize - kInfoHeight - kGap;
constexpr int kPaneMinimumWidth = kInfoLeft + 120 + kMargin;

// The band below the standard controls: the caption across it, the picture below on the left,
// the information line and the memo to its right, stretching to its right edge less the margin.
class PreviewPane : public QWidget {
 public:
  PreviewPane() {
    setObjectName(QStringLiteral("PreviewPane"));
    setMinimumWidth(kPaneMinimumWidth);
  }

  QLabel* caption = nullptr;
  QLabel* box = nullptr;
  QLabel* info = nullptr;
  QFrame* memoPanel = nullptr;

  // Lays the four controls out; call once they are made.
  void arrange() {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kGap);
    texts->addWidget(info);
    texts->addWidget(memoPanel, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(kGap);
    row->addWidget(box, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kCaptionTop, kMargin, 0);
    column->setSpacing(kBoxTop - kCaptionTop - kCaptionHeight);
    column->addWidget(caption);
    column->addLayout(row, 1);
    fitFont();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && caption) fitFont();
  }

 private:
  void fitFont() {
    const int line = fontMetrics().height();
    const int captionHeight = std::max(kCaptionHeight, line + 2);
    const int infoHeight = std::max(kInfoHeight, 2 * line);
    caption->setFixedHeight(captionHeight);
    info->setFixedHeight(infoHeight);
    memoPanel->setMinimumHeight(kMemoHeight);
    setFixedHeight(kBoxTop - kCaptionHeight + captionHeight + std::max(kPreviewSize, infoHeight + kGap + kMemoHeight));
  }
};

QString joinedPatterns(const QString& patterns) {
  QStringList out;
  for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    p = p.trimmed();
    if (p.isEmpty()) continue;
    // The common dialog's "*.*" lists every file, with or without a dot.
    out << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
  }
  return out.join(QLatin1Char(' '));
}

}  // namespace

QRect fitPreviewPicture(QSize picture, int box) {
  const qint64 w = picture.width();
  const qint64 h = picture.height();
  if (w <= 0 || h <= 0 || box <= 0) return {};
  // Integer form of "scale by min(box / w, box / h), round the other side to nearest".
  qint64 fw = box;
  qint64 fh = box;
  if (w >= h)
    fh = (2 * h * box + w) / (2 * w);
  else
    fw = (2 * w * box + h) / (2 * h);
  fw = std::max<qint64>(fw, 1);
  fh = std::max<qint64>(fh, 1);
  return {static_cast<int>((box - fw) / 2), static_cast<int>((box - fh) / 2), static_cast<int>(fw),
          static_cast<int>(fh)};
}

QString previewExtension(const QString& path) {
  const QString p = QDir::fromNativeSeparators(path);
  const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = p.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot < slash) return {};
  return p.mid(dot).toLower();
}

QString filterExtension(const QString& filter, int index) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  int listed = 0;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // Counted as toNameFilters lists them: a pair without patterns is no filter.
    const QString patterns = joinedPatterns(parts[i + 1]);
    if (patterns.isEmpty()) continue;
    if (++listed != index) continue;
    const QString first = patterns.section(QLatin1Char(' '), 0, 0);
    if (!first.startsWith(QLatin1String("*."))) return {};
    const QString ext = first.mid(2);
    static const QString kWild = QStringLiteral("*?[]./\\");
    if (ext.isEmpty() || std::any_of(ext.begin(), ext.end(), [](QChar c) { return kWild.contains(c); })) return {};
    return QLatin1Char('.') + ext.toLower();
  }
  return {};
}

QString withFilterExtension(const QString& path, const QString& filter, int index) {
  const QString p = QDir::fromNativeSeparators(path);
  const QString last = p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
  if (last.isEmpty() || last.contains(QLatin1Char('.'))) return path;
  return path + filterExtension(filter, index);
}

QStringList toNameFilters(const QString& filter) {
  QStringList out;
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = joinedPatterns(parts[i + 1]);
    if (patterns.isEmpty()) continue;
    const QString description = parts[i].trimmed();
    out << (description.isEmpty() ? patterns : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return out;
}

// ---- THWJAMOpenDialogEx -------------------------------------------------------------------

THWJAMOpenDialogEx::THWJAMOpenDialogEx(QWidget* owner, ModalHost& host)
    : QObject(owner), owner_(owner), host_(&host) {}

THWJAMOpenDialogEx::~THWJAMOpenDialogEx() = default;

bool THWJAMOpenDialogEx::IsPlacesBarSupported() { return true; }

bool THWJAMOpenDialogEx::Execute() { return host().runFileDialog(*this); }

void THWJAMOpenDialogEx::prepare(QFileDialog&) {}

void THWJAMOpenDialogEx::finish(QFileDialog&) {}

bool THWJAMOpenDialogEx::runModal() {
  if (dialog_) return false;  // one dialog at a time

  QFileDialog dialog(owner_);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!Title.isEmpty()) dialog.setWindowTitle(Title);
  if (isSaveDialog()) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (Options & ofOverwritePrompt) == 0);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  // Names are matched in any letter case, as users of these files expect "*.JAM" to list
  // "track.jam". The filter flags must be set before the name filters are compiled.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  const QStringList filters = toNameFilters(Filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
  if (isSaveDialog() && AddFilterExtension) {
    // Qt adds the suffix before it asks about replacing a file, so the question names the file
    // that is written.
    auto followFilter = [this, &dialog, filters](const QString& nameFilter) {
      dialog.setDefaultSuffix(filterExtension(Filter, static_cast<int>(filters.indexOf(nameFilter)) + 1).mid(1));
    };
    followFilter(dialog.selectedNameFilter());
    connect(&dialog, &QFileDialog::filterSelected, this, followFilter);
  }
  if (!InitialDir.isEmpty()) dialog.setDirectory(InitialDir);
  // Proposed only once the filters are set: setting a filter in a save dialog replaces the
  // extension of a name already typed (cars.jam would become cars.JAM).
  if (!FileName.isEmpty()) dialog.selectFile(FileName);

  if (auto* sidebar = dialog.findChild<QWidget*>(QStringLiteral("sidebar")))
    sidebar->setVisible(ShowPlacesBar && IsPlacesBarSupported());

  dialog_ = &dialog;
  const QString proposed = FileName;
  FileName = proposed.isEmpty() ? QString() : QDir(dialog.directory()).absoluteFilePath(proposed);
  connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString& path) {
    FileName = path;
    selectionChanged();
  });

  bool accepted = false;
  try {
    // What a subclass adds below the standard controls makes the dialog taller, so that
    // those keep the size Qt gives them.
    const QSize standardSize = dialog.size();
    const int standardMinimum = dialog.minimumSizeHint().height();
    prepare(dialog);
    if (auto* layout = dialog.layout()) layout->activate();
    const QSize minimum = dialog.minimumSizeHint();
    const QSize size =
        (standardSize + QSize(0, std::max(0, minimum.height() - standardMinimum))).expandedTo(minimum);
    if (Options & ofEnableSizing) {
      dialog.resize(size);
    } else {
      // The pane is laid out once; a fixed size keeps it that way.
      dialog.setSizeGripEnabled(false);
      dialog.setFixedSize(size);
    }
    accepted = dialog.exec() == QDialog::Accepted;
  } catch (...) {
    finish(dialog);
    dialog_ = nullptr;
    FileName = proposed;
    throw;
  }
  QToolTip::hideText();  // no hint outlives the dialog
  const QStringList chosen = dialog.selectedFiles();
  if (accepted) FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  finish(dialog);
  dialog_ = nullptr;
  if (accepted && !chosen.isEmpty()) {
    FileName = chosen.front();
    return true;
  }
  FileName = proposed;
  return false;
}

// ---- THWJAMSaveDialogEx -------------------------------------------------------------------

bool THWJAMSaveDialogEx::Execute() {
  // The places bar exists only in the explorer-style dialog.
  Options &= ~static_cast<DialogOptions>(ofOldStyleDialog);
  if (!THWJAMOpenDialogEx::Execute()) return false;
  if (AddFilterExtension) FileName = withFilterExtension(FileName, Filter, FilterIndex);
  return true;
}

// ---- THWJAMOpenPreviewDialogEx ------------------------------------------------------------

THWJAMOpenPreviewDialogEx::THWJAMOpenPreviewDialogEx(QWidget* owner, ModalHost& host)
    : THWJAMOpenDialogEx(owner, host) {
  auto pane = std::make_unique<PreviewPane>();

  PreviewBox = new QLabel(kNoPreview, pane.get());
  PreviewBox->setObjectName(QStringLiteral("PreviewBox"));
  PreviewBox->setAlignment(Qt::AlignCenter);
  PreviewBox->setFrameStyle(QFrame::Box | QFrame::Plain);
  PreviewBox->setLineWidth(1);
  PreviewBox->setFixedSize(kPreviewSize, kPreviewSize);

  CaptionPanel = new QLabel(QStringLiteral(" Preview :"), pane.get());
  CaptionPanel->setObjectName(QStringLiteral("CaptionPanel"));
  CaptionPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  CaptionPanel->setFrameStyle(QFrame::NoFrame);
  CaptionPanel->setMargin(0);
  CaptionPanel->setAutoFillBackground(true);
  {
    // The application-workspace grey with white text.
    QPalette palette = CaptionPanel->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Dark));
    palette.setColor(QPalette::WindowText, Qt::white);
    CaptionPanel->setPalette(palette);
  }

  InfoPanel = new QLabel(kNoTextures, pane.get());
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  InfoPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  InfoPanel->setFrameStyle(QFrame::NoFrame);
  InfoPanel->setMargin(0);
  // It also gives the reason a file has no preview: a message that may carry a file name.
  InfoPanel->setTextFormat(Qt::PlainText);
  InfoPanel->setWordWrap(true);

  MemoPanel = new QFrame(pane.get());
  MemoPanel->setObjectName(QStringLiteral("MemoPanel"));
  MemoPanel->setFrameStyle(QFrame::NoFrame);

  InfoMemo = new QPlainTextEdit(MemoPanel);
  InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
  InfoMemo->setReadOnly(true);
  InfoMemo->setFocusPolicy(Qt::NoFocus);
  InfoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  {
    // Button-face background; the disabled holder must not grey the text out.
    QPalette palette = InfoMemo->palette();
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      palette.setColor(group, QPalette::Base, face);
      palette.setColor(group, QPalette::Text, text);
    }
    InfoMemo->setPalette(palette);
  }
  auto* memoLayout = new QVBoxLayout(MemoPanel);
  memoLayout->setContentsMargins(0, 0, 0, 0);
  memoLayout->addWidget(InfoMemo);
  // Disabled, so that the memo takes no focus and no input.
  MemoPanel->setEnabled(false);

  picture_ = new PreviewPicture(PreviewBox);

  pane->caption = CaptionPanel;
  pane->box = PreviewBox;
  pane->info = InfoPanel;
  pane->memoPanel = MemoPanel;
  pane->arrange();
  pane->resize(std::max(kPaneMinimumWidth, 2 * kInfoLeft), pane->height());
  pane_ = std::move(pane);
}

THWJAMOpenPreviewDialogEx::~THWJAMOpenPreviewDialogEx() = default;

bool THWJAMOpenPreviewDialogEx::Execute() {
  Options &= ~static_cast<DialogOptions>(ofOldStyleDialog);
  return THWJAMOpenDialogEx::Execute();
}

void THWJAMOpenPreviewDialogEx::prepare(QFileDialog& dialog) {
  // The band below the standard controls, across their whole width.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(pane_.get(), grid->rowCount(), 0, 1, grid->columnCount());
  else if (dialog.layout())
    dialog.layout()->addWidget(pane_.get());
  else
    pane_->setParent(&dialog);
  pane_->setVisible(true);
  UpdatePreview();
}

void THWJAMOpenPreviewDialogEx::finish(QFileDialog& dialog) {
  // The pane's controls belong to this object and outlive the Qt dialog.
  if (dialog.layout()) dialog.layout()->removeWidget(pane_.get());
  pane_->hide();
  pane_->setParent(nullptr);
}

void THWJAMOpenPreviewDialogEx::selectionChanged() { UpdatePreview(); }

void THWJAMOpenPreviewDialogEx::setPreviewPicture(const QImage& picture) {
  picture_->setPicture(picture);
  // The caption would show beside a picture narrower or lower than the box.
  PreviewBox->setText(picture.isNull() ? kNoPreview : QString());
}

void THWJAMOpenPreviewDialogEx::clearPane() {
  setPreviewPicture(QImage());
  InfoPanel->setText(kNoTextures);
  InfoPanel->setToolTip(QString());
  InfoMemo->clear();
}

QImage THWJAMOpenPreviewDialogEx::previewPicture() const { return picture_->picture(); }

QRect THWJAMOpenPreviewDialogEx::previewPictureRect() const { return picture_->pictureRect(); }

void THWJAMOpenPreviewDialogEx::UpdatePreview() {
  // An error from the handler must not leave the dialog; the default handler shows it.
  // Nothing of the previous file stays: not after a change of folder (Qt then reports an
  // empty selection), nor when the handler shows nothing or fails.
  clearPane();
  runGuarded([this] {
    const QString name = FileName;
    PreviewExt = previewExtension(name);
    if (OnPreview && !name.isEmpty() && QFileInfo(name).isFile()) OnPreview(*this, PreviewExt);
  });
  picture_->show();
  picture_->raise();
  PreviewBox->repaint();
}

}  // namespace quarvel
