// The texture properties dialog on its own: its controls, how it fills from and stores into
// its EditHeader, the checks while typing and on leaving a field, and OK, which stores a header whole
// or not at all.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

#include "dialogs/Quarvel2TextureProperties.h"
#include "ui/application.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

using samples::header;

class TexturePropertiesTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(host.unusedAnswers(), ""); }

  // Shows the dialog for h, as the editor's modal show does: the result starts as Cancel and
  // FormShow fills the controls.
  void open(const THWJAM_HEADER& h) {
    dialog.setHeader(h, canvasHeight);
    dialog.setResult(QDialog::Rejected);
    dialog.show();
  }

  void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
  }

  std::vector<QString> fields() const {
    return {dialog.ETextureID->text(), dialog.ELeft->text(), dialog.ETop->text(), dialog.EHeight->text(),
            dialog.EWidth->text()};
  }

  // The rows of the canvas the dialog checks tops and heights against.
  int canvasHeight = 64;
  ScriptedHost host;
  TFTextureProperties dialog{host};
};

TEST_F(TexturePropertiesTest, LayoutNamesAndTabOrder) {
  EXPECT_EQ(dialog.objectName(), "FTextureProperties");
  EXPECT_EQ(dialog.windowTitle(), "Texture Properties");
  EXPECT_EQ(dialog.size(), QSize(302, 340));
  EXPECT_TRUE(dialog.captionsFit());
  EXPECT_EQ(dialog.LTextureID->text(), "Texture ID:");
  EXPECT_EQ(dialog.BOK->text(), "OK");
  EXPECT_TRUE(dialog.BOK->isDefault());
  EXPECT_EQ(dialog.BCancel->text(), "Cancel");
  EXPECT_EQ(dialog.GBSizeLocation->title(), " Size && Location ");
  EXPECT_EQ(dialog.GBFlags->title(), " Flags ");
  for (const char* name : {"JAMIcon", "ETextureID", "ETop", "ELeft", "EHeight", "EWidth", "LTop", "LLeft", "LHeight",
                           "LWidth", "Panel1", "GBSizeLocation"})
    EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(dialog.ETop->parentWidget(), dialog.GBSizeLocation);

  const std::vector<std::pair<int, QString>> boxes = {
      {1, "0x0001"},        {2, "0x0002"},     {4, "0x0004"},     {8, "Transparent"},
      {16, "Multipart texture ??"}, {32, "Multipart texture ??"}, {64, "0x0040"}, {128, "0x0080"},
      {256, "Non-standard height"}, {512, "Non-standard width"}, {1024, "0x0400"}, {2048, "0x0800"},
      {4096, "0x1000"},     {8192, "0x2000"},  {16384, "0x4000"}, {32768, "0x8000"}};
  std::vector<QWidget*> expectedOrder = {dialog.BOK, dialog.BCancel, dialog.ETextureID, dialog.ETop,
                                         dialog.ELeft, dialog.EHeight, dialog.EWidth};
  for (const auto& [bit, caption] : boxes) {
    auto* box = dialog.Panel1->findChild<QCheckBox*>(QStringLiteral("CB%1").arg(bit));
    ASSERT_NE(box, nullptr) << bit;
    EXPECT_EQ(box->text(), caption);
    expectedOrder.push_back(box);
  }
  // Tab goes to the next widget in the focus chain that takes the focus by Tab.
  auto nextByTab = [](QWidget* w) {
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
  };
  for (std::size_t i = 0; i + 1 < expectedOrder.size(); ++i)
    EXPECT_EQ(nextByTab(expectedOrder[i]), expectedOrder[i + 1]) << i;
}

TEST_F(TexturePropertiesTest, FillsFromTheBufferAndStoresItBackUnchanged) {
  const THWJAM_HEADER h = header(8, 1, 32, 16, 5, 0x1008);
  open(h);
  EXPECT_EQ(fields(), (std::vector<QString>{"5", "8", "1", "16", "32"}));
  for (int bit = 1; bit <= 0x8000; bit <<= 1)
    EXPECT_EQ(dialog.flagBox(bit)->isChecked(), bit == 8 || bit == 0x1000) << bit;
  EXPECT_EQ(dialog.focusWidget(), dialog.BOK);
  dialog.BOK->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.EditHeader, h);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(TexturePropertiesTest, StoresWhatWasTyped) {
  struct Case {
    const char* name;
    QString id, left, top, height, width;
    std::uint16_t storedID;
    std::int32_t offset;
    std::vector<QString> messages;  // shown while the values were put in
  };
  const Case cases[] = {
      // 65537 has the low 16 bits 1; only leaving the field would have complained.
      {"ID above 16 bits", "65537", "3", "2", "16", "32", 1, 2 * 512 + 6, {}},
      {"highest ID", "1791", "0", "0", "1", "1", 1791, 0, {}},
      {"left 256 is the next row", "7", "256", "2", "16", "32", 7, 2 * 512 + 512, {}},
      {"top at the canvas height", "7", "0", "64", "64", "256", 7, 64 * 512, {}},
      {"pasted -5 has no lower bound", "7", "-5", "1", "16", "32", 7, 512 - 10, {}},
      {"hex forms", "$10", "0x4", "x2", "16", "32", 16, 2 * 512 + 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.clear();
    open(header(0, 0, 256, 64, 0, 0x1000));
    dialog.ETextureID->setText(c.id);
    dialog.ELeft->setText(c.left);
    dialog.ETop->setText(c.top);
    dialog.EHeight->setText(c.height);
    dialog.EWidth->setText(c.width);
    dialog.flagBox(0x1000)->setChecked(false);
    dialog.flagBox(0x8000)->setChecked(true);
    dialog.flagBox(1)->setChecked(true);
    dialog.BOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.EditHeader.TextureID, c.storedID);
    EXPECT_EQ(dialog.EditHeader.Offset, c.offset);
    EXPECT_EQ(dialog.EditHeader.Height, c.height.toInt());
    EXPECT_EQ(dialog.EditHeader.Width, c.width.toInt());
    EXPECT_EQ(dialog.EditHeader.Flags, 0x8001);
    EXPECT_EQ(dialog.EditHeader.Reserved1[9], 0xFF);
    EXPECT_EQ(host.texts(), c.messages);
  }
}

TEST_F(TexturePropertiesTest, ValuesAboveTheCanvasAreCutWhileTyping) {
  open(header(0, 0, 32, 16, 5, 0));
  // Typing 7 then 0 into the height of a 64-row canvas: the 70 is refused at once.
  dialog.EHeight->clear();
  dialog.EHeight->insert("7");
  EXPECT_TRUE(host.messages.empty());
  dialog.EHeight->insert("0");
  EXPECT_EQ(host.texts(), std::vector<QString>{"Error: Value has to be smaller than 64"});
  EXPECT_EQ(host.messages.back().kind, MessageKind::Error);
  EXPECT_EQ(dialog.EHeight->text(), "64");
  EXPECT_EQ(dialog.focusWidget(), dialog.EHeight);

  host.messages.clear();
  dialog.ELeft->setText("257");
  dialog.ETop->setText("65");
  dialog.EWidth->setText("256");
  EXPECT_EQ(host.texts(), (std::vector<QString>{"Error: Value has to be smaller than 256",
                                                "Error: Value has to be smaller than 64"}));
  EXPECT_EQ(fields(), (std::vector<QString>{"5", "256", "64", "64", "256"}));

  // A minus sign typed into an empty field is not yet an integer.
  host.messages.clear();
  dialog.EWidth->clear();
  dialog.EWidth->insert("-");
  EXPECT_EQ(host.texts(), std::vector<QString>{"Error: '-' is not a valid integer value"});
  EXPECT_EQ(dialog.EWidth->text(), "-");
}

TEST_F(TexturePropertiesTest, OpeningWithAHeaderBeyondTheLimitsSaysSoOnceTheDialogIsOnScreen) {
  // The add template is 64 rows high and 256 wide; this canvas has 32 rows.
  canvasHeight = 32;
  struct Case {
    const char* name;
    THWJAM_HEADER header;
    std::vector<QString> messages;
    std::vector<QString> fields;  // ID, left, top, height, width once the checks have run
  };
  const Case cases[] = {
      {"height beyond the canvas", header(0, 0, 256, 64, 0, 0x1000), {"Error: Value has to be smaller than 32"},
       {"0", "0", "0", "32", "256"}},
      {"top and height beyond it", header(0, 40, 16, 33, 7, 0),
       {"Error: Value has to be smaller than 32", "Error: Value has to be smaller than 32"}, {"7", "0", "32", "32", "16"}},
      {"width beyond 256", header(8, 0, 300, 8, 1, 0), {"Error: Value has to be smaller than 256"},
       {"1", "8", "0", "8", "256"}},
      {"within the limits", header(8, 1, 32, 16, 5, 0), {}, {"5", "8", "1", "16", "32"}},
  };
  std::vector<bool> onScreen;  // for each message: was the dialog drawn on screen when it came
  host.whenMessageShown = [&](const ShownMessage&) {
    onScreen.push_back(dialog.isVisible() && dialog.windowHandle() && dialog.windowHandle()->isExposed());
  };
  // Every opening checks anew, also with the same header as before.
  for (int opening = 0; opening < 2; ++opening) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      host.messages.clear();
      onScreen.clear();
      open(c.header);
      // Nothing is said while the dialog is being shown.
      EXPECT_TRUE(host.messages.empty());
      // The checks run after the first paint; the within-limits case waits for that paint too.
      ASSERT_TRUE(waitUntil([&] { return host.messages.size() >= c.messages.size() && dialog.windowHandle() &&
                                         dialog.windowHandle()->isExposed(); }));
      QCoreApplication::processEvents();
      EXPECT_EQ(host.texts(), c.messages);
      EXPECT_EQ(onScreen, std::vector<bool>(c.messages.size(), true));
      EXPECT_EQ(fields(), c.fields);
      dialog.reject();
    }
  }
  host.whenMessageShown = nullptr;
}

TEST_F(TexturePropertiesTest, ClosedBeforeItIsDrawnItSaysNothing) {
  canvasHeight = 32;
  open(header(0, 0, 256, 64, 0, 0x1000));
  dialog.BCancel->click();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(TexturePropertiesTest, NoControlCoversTheTopLineOfItsGroupBoxFrame) {
  dialog.show();
  for (QGroupBox* box : {dialog.GBSizeLocation, dialog.GBFlags}) {
    SCOPED_TRACE(box->objectName().toStdString());
    const QList<QWidget*> children = box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // The frame as the style draws it, alone: its top line is the first row that differs from the
    // ground above it, in a column right of the title.
    for (QWidget* child : children) child->hide();
    const QImage frame = box->grab().toImage();
    for (QWidget* child : children) child->show();
    const int column = box->width() - 40;
    const QRgb ground = frame.pixel(column, 0);
    int line = 0;
    while (line < frame.height() && frame.pixel(column, line) == ground) ++line;
    ASSERT_LT(line, frame.height() / 2);
    for (QWidget* child : children) {
      SCOPED_TRACE(child->objectName().toStdString());
      EXPECT_GT(child->geometry().top(), line);
      EXPECT_LE(child->geometry().bottom(), box->height() - 2);
    }
  }
  // The flags keep their room: every box shows whole inside the panel.
  for (int bit = 1; bit <= 0x8000; bit <<= 1) {
    const QRect inPanel = dialog.flagBox(bit)->geometry();
    EXPECT_TRUE(dialog.Panel1->contentsRect().contains(inPanel)) << bit;
  }
  EXPECT_LE(dialog.GBFlags->geometry().bottom(), dialog.height() - 1);
  dialog.reject();
}

TEST_F(TexturePropertiesTest, OkRefusesABadFieldAndKeepsTheDialogOpen) {
  struct Case {
    const char* name;
    QLineEdit* TFTextureProperties::*field;
    QString text;
    MessageKind kind;
    QString message;
  };
  const Case cases[] = {
      {"ID 1792", &TFTextureProperties::ETextureID, "1792", MessageKind::Plain,
       "Error: The texture ID must be under 1791"},
      {"ID -1 is 65535", &TFTextureProperties::ETextureID, "-1", MessageKind::Plain,
       "Error: The texture ID must be under 1791"},
      {"ID not a number", &TFTextureProperties::ETextureID, "x", MessageKind::Error,
       "Error: 'x' is not a valid integer value"},
      {"empty height", &TFTextureProperties::EHeight, "", MessageKind::Error, "Error: '' is not a valid integer value"},
      {"width with a blank", &TFTextureProperties::EWidth, "12 ", MessageKind::Error,
       "Error: '12 ' is not a valid integer value"},
      {"left", &TFTextureProperties::ELeft, "one", MessageKind::Error, "Error: 'one' is not a valid integer value"},
      {"top, the last field stored", &TFTextureProperties::ETop, "2a", MessageKind::Error,
       "Error: '2a' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const THWJAM_HEADER h = header(8, 1, 32, 16, 5, 0x1008);
    open(h);
    // Every other field holds a new value that must not be stored either.
    dialog.ETextureID->setText("9");
    dialog.EHeight->setText("3");
    dialog.EWidth->setText("4");
    dialog.ELeft->setText("5");
    dialog.ETop->setText("6");
    dialog.flagBox(1)->setChecked(true);
    (dialog.*c.field)->setText(c.text);
    host.messages.clear();
    dialog.BOK->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, c.message);
    EXPECT_EQ(host.messages[0].kind, c.kind);
    if (c.kind == MessageKind::Plain) {
      EXPECT_EQ(host.messages[0].caption, applicationTitle());
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.focusWidget(), dialog.*c.field);
    EXPECT_EQ(dialog.EditHeader, h);
    dialog.reject();
  }
}

TEST_F(TexturePropertiesTest, LeavingAFieldChecksItsValue) {
  open(header(0, 0, 32, 16, 5, 0));
  struct Case {
    QString text;
    std::vector<QString> messages;
  };
  const Case cases[] = {
      {"", {}},
      {"1791", {}},
      {"1792", {"Error: The texture ID must be under 1792"}},
      {"65537", {"Error: The texture ID must be under 1792"}},
      {"-5", {}},
      {"abc", {"Error: 'abc' is not a valid integer value"}},
  };
  for (const Case& c : cases) {
    host.messages.clear();
    dialog.ETextureID->setText(c.text);
    dialog.ETextureIDExit(dialog.ETextureID);
    EXPECT_EQ(host.texts(), c.messages) << c.text.toStdString();
    EXPECT_EQ(dialog.ETextureID->text(), c.text);
  }

  // Moving the focus to another control runs the check and brings the focus back.
  QApplication::setActiveWindow(&dialog);
  dialog.ETextureID->setFocus();
  dialog.ETextureID->setText("5000");
  host.messages.clear();
  dialog.ETop->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(host.texts(), std::vector<QString>{"Error: The texture ID must be under 1792"});
  EXPECT_EQ(QApplication::focusWidget(), dialog.ETextureID);
  dialog.reject();
}

TEST_F(TexturePropertiesTest, EnterPressesOkWithoutTheExitCheck) {
  open(header(0, 0, 32, 16, 5, 0));
  QApplication::setActiveWindow(&dialog);
  dialog.ETextureID->setFocus();
  dialog.ETextureID->setText("2000");
  press(dialog.ETextureID, Qt::Key_Return);
  // Only OK's own check spoke, not the one of leaving the field.
  EXPECT_EQ(host.texts(), std::vector<QString>{"Error: The texture ID must be under 1791"});
  EXPECT_TRUE(dialog.isVisible());

  // 65537 passes OK (its low 16 bits are 1); closing the dialog is no leaving of the field.
  dialog.ETextureID->setText("65537");
  press(dialog.ETextureID, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.EditHeader.TextureID, 1);
  EXPECT_EQ(host.texts().size(), 1u);
}

TEST_F(TexturePropertiesTest, CancelEscAndTheCloseBoxLeaveTheBuffer) {
  const THWJAM_HEADER h = header(8, 1, 32, 16, 5, 0x1008);
  const std::function<void()> ways[] = {
      [&] { dialog.BCancel->click(); },
      [&] { press(&dialog, Qt::Key_Escape); },
      [&] { dialog.close(); },
  };
  for (const auto& closeIt : ways) {
    open(h);
    dialog.ETextureID->setText("9");
    closeIt();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.EditHeader, h);
  }
}

}  // namespace
}  // namespace quarvel::testing
