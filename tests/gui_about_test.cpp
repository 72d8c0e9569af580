// The about box as Help > About shows it: its texts, the two thanks columns and the picture.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/startup.h"
#include "dialogs/Quarvel2About.h"
#include "editor/Quarvel2Main.h"
#include "ui/application.h"
#include "ui/icons.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

class AboutTest : public ::testing::Test {
 protected:
  AboutTest() : app(host, {}, nullptr) {}
  // The about box is made when it is first used.
  void SetUp() override { ASSERT_TRUE(showUntilFirstShowDone(*app.FQuarvel2)); }
  void TearDown() override { EXPECT_EQ(host.unusedAnswers(), ""); }

  // Help > About, with the user reading the box and pressing OK.
  void showAbout(const std::function<void(TFQuarvel2About&)>& read) {
    host.dialogAnswers.push_back([read](QDialog& dialog) {
      dialog.setResult(0);
      dialog.show();
      auto& about = dynamic_cast<TFQuarvel2About&>(dialog);
      read(about);
      about.BOK->click();
      EXPECT_FALSE(dialog.isVisible());
      return dialog.result();
    });
    app.FQuarvel2->About1->trigger();
  }

  ScriptedHost host;
  Quarvel2App app;
};

struct Shown {
  QString title, author, version, thanks1, thanks2;
  bool operator==(const Shown&) const = default;
};

Shown textsOf(const TFQuarvel2About& about) {
  return {about.LTitle->text(), about.LAuthor->text(), about.LVersion->text(), about.LThanks1->text(),
          about.LThanks2->text()};
}

TEST_F(AboutTest, ShowsTheTitleCreditAndVersionTheSameEveryTime) {
  std::vector<Shown> shown;
  for (int i = 0; i < 2; ++i)
    showAbout([&](TFQuarvel2About& about) {
      EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
      EXPECT_TRUE(about.BOK->isDefault());
      EXPECT_EQ(about.focusWidget(), about.BOK);
      EXPECT_TRUE(about.captionsFit());
      shown.push_back(textsOf(about));
    });
  EXPECT_EQ(host.dialogs, (std::vector<QString>{"FQuarvel2About", "FQuarvel2About"}));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(shown[0].title, QStringLiteral("Quarvel2000: A GP3 HW JAM Editor"));
  EXPECT_EQ(shown[0].author, QStringLiteral("Author : The Quarvel developers"));
  EXPECT_EQ(shown[0].version, QStringLiteral("Version : " QUARVEL_VERSION ", " QUARVEL_RELEASE_DATE));
}

TEST_F(AboutTest, EachThanksColumnShowsFourNamesOnFourLines) {
  QStringList all;
  const std::pair<QString, QLabel*> columns[] = {{aboutThanks1(), app.FQuarvel2->aboutDialog()->LThanks1},
                                                 {aboutThanks2(), app.FQuarvel2->aboutDialog()->LThanks2}};
  for (const auto& [list, label] : columns) {
    // Four names joined by line feed and carriage return, nothing after the last.
    const QStringList names = list.split(QStringLiteral("\n\r"));
    ASSERT_EQ(names.size(), 4) << list.toStdString();
    for (const QString& name : names) {
      EXPECT_FALSE(name.trimmed().isEmpty());
      EXPECT_FALSE(name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) << name.toStdString();
    }
    // Each on a line of its own, none indented, all within the column's 53 pixels.
    EXPECT_EQ(label->text().split(QLatin1Char('\n')), names);
    EXPECT_LE(label->sizeHint().height(), label->height());
    EXPECT_GE(label->sizeHint().height(), 4 * label->fontMetrics().height());
    all << names;
  }
  all.removeDuplicates();
  EXPECT_EQ(all.size(), 8);
}

TEST_F(AboutTest, ThePictureIsTheApplicationIconWithMagentaTransparent) {
  const QImage picture = applicationPicture();
  ASSERT_EQ(picture.size(), QSize(64, 64));
  EXPECT_EQ(picture.depth(), 24);
  // The icon's rounded sheet leaves the corners to the key colour; its grass square is opaque.
  EXPECT_EQ(picture.pixel(0, 0), kPictureTransparent);
  EXPECT_EQ(picture.pixel(9, 30), qRgb(0x5c, 0xb8, 0x67));

  const QPixmap shown = app.FQuarvel2->aboutDialog()->FAppIcon->pixmap();
  ASSERT_EQ(shown.size(), QSize(64, 64));
  const QImage drawn = shown.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool key = picture.pixel(x, y) == kPictureTransparent;
      ASSERT_EQ(qAlpha(drawn.pixel(x, y)), key ? 0 : 255) << x << "," << y;
      if (!key) {
        ASSERT_EQ(drawn.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
      }
    }
}

}  // namespace
}  // namespace quarvel::testing
