// The options dialog over a real (file-backed) registry, shown through the scripted host as the
// Options command shows it: every option from and back to the editor state, the colour boxes,
// the close box, the overlay after "Close", and the three actions with their failure path.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/startup.h"
#include "dialogs/Quarvel2Options.h"
#include "dialogs/color_combo_box.h"
#include "ui/application.h"
#include "editor/canvas_view.h"
#include "shell/shell_services.h"
#include "platform/file_registry.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

// The program path given to the shell services and the desktop integration; the register test
// expects it, quoted, as the open command in front of a quoted %1.
constexpr const char* kProgram = "/opt/quarvel/bin/quarvel";
// The current-user key the tests plant GridNormalColor under and read it back from; a value
// written here before start() is what the editor loads.
constexpr const char* kSettingsKey = "Software\\Quarvel - Beta";

// A registry that refuses every change while told to, as a classes root the user may not write.
class RefusingRegistry final : public Registry {
 public:
  // refuse_ refers to a flag the caller owns (the fixture's refuseWrites), so flipping that flag
  // changes this registry's behaviour mid-run; the flag must outlive this object.
  RefusingRegistry(std::unique_ptr<Registry> inner, const bool& refuse) : inner_(std::move(inner)), refuse_(refuse) {}

  void createKey(RegistryRoot root, const std::string& key) override {
    // Only the four writing calls throw while the flag is set, and their texts are what the
    // failure test expects in the error box, e.g. "Failed to create key .JAM".
    if (refuse_) throw RegistryError("Failed to create key " + key);
    inner_->createKey(root, key);
  }
  // Reads are forwarded whatever the flag says, so the editor can still see what is stored while
  // writes are refused.
  bool keyExists(RegistryRoot root, const std::string& key) override { return inner_->keyExists(root, key); }
  bool valueExists(RegistryRoot root, const std::string& key, const std::string& name) override {
    return inner_->valueExists(root, key, name);
  }
  std::optional<std::string> readText(RegistryRoot root, const std::string& key, const std::string& name) override {
    return inner_->readText(root, key, name);
  }
  void writeText(RegistryRoot root, const std::string& key, const std::string& name,
                 const std::string& text) override {
    if (refuse_) throw RegistryError("Failed to set data for '" + name + "'");
    inner_->writeText(root, key, name, text);
  }
  std::vector<std::string> valueNames(RegistryRoot root, const std::string& key) override {
    return inner_->valueNames(root, key);
  }
  bool deleteValue(RegistryRoot root, const std::string& key, const std::string& name) override {
    if (refuse_) throw RegistryError("Failed to delete value '" + name + "'");
    return inner_->deleteValue(root, key, name);
  }
  bool deleteKey(RegistryRoot root, const std::string& key) override {
    if (refuse_) throw RegistryError("Failed to delete key " + key);
    return inner_->deleteKey(root, key);
  }

 private:
  std::unique_ptr<Registry> inner_;
  // A reference, not a copy: a copy would freeze the flag at construction and the mid-test switch
  // would have no effect.
  const bool& refuse_;
};

// Shows the dialog as a modal showing does, lets the user act on it and returns how it closed.
// The user must close it, as the modal loop runs until then.
std::function<int(QDialog&)> user(std::function<void(TFOptions&)> act) {
  // The returned function is queued as a dialog answer and run by the scripted host where a real
  // modal loop would run.
  return [act = std::move(act)](QDialog& dialog) {
    // Resetting the result to 0 keeps a Close from an earlier showing of the same dialog from
    // counting for this one.
    dialog.setResult(0);
    dialog.show();
    // A dynamic_cast to a reference throws std::bad_cast if any other dialog is shown here, so a
    // wrong dialog ends the test instead of being acted on.
    act(dynamic_cast<TFOptions&>(dialog));
    EXPECT_FALSE(dialog.isVisible()) << "the dialog was left open";
    // Hidden even after a failed check, so a dialog left open does not stay shown into the next
    // step.
    dialog.hide();
    return dialog.result();
  };
}

// Pairs a check box's object name with the EditorOptions member it edits, so the tests can reach
// every flag through state().*option in one loop.
struct BoolOption {
  const char* control;
  bool EditorOptions::*option;
};
// The table is the only link between box and member where the names differ, e.g.
// CBAlwaysApplyBlackFixWhenSaving edits AlwaysFixBlackTransparency; its order is not the tab
// order.
const BoolOption kBoolOptions[] = {
    {"CBRememberLastDirectory", &EditorOptions::RememberLastDirectory},
    {"CBShowGrid", &EditorOptions::ShowGrid},
    {"CBOnlyShowSelection", &EditorOptions::OnlyShowSelection},
    {"CBDisableJAMPreview", &EditorOptions::DisableJAMPreview},
    {"CBDirectlyEditJAMFlags", &EditorOptions::DirectlyEditJAMFlags},
    {"CBAlwaysApplyBlackFixWhenSaving", &EditorOptions::AlwaysFixBlackTransparency},
    {"CBOverwriteWithoutPrompt", &EditorOptions::OverwriteWithoutPrompt},
    {"CBShowPlacesBar", &EditorOptions::ShowPlacesBar},
};

// Each test gets a fresh temporary directory for the file-backed registry and the desktop files;
// start() and stop() can be repeated to stand for restarts over the same files.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  void TearDown() override {
    // A test that leaves the editor running still has its recent files stored and its shell
    // released here; a leftover scripted answer means a dialog the test expected was never shown.
    if (app) stop();
    EXPECT_EQ(host.unusedAnswers(), "");
  }

  std::string path(const char* below) const { return dir.filePath(below).toStdString(); }

  // One run of the editor with all four windows, as the program starts them.
  void start() {
    // The registry factory wraps the file registry in a RefusingRegistry bound to refuseWrites, so
    // a test refuses writes just by setting that member.
    shell = std::make_unique<ShellServices>(
        [this](RegistryWarningHandler onWarning) {
          return std::make_unique<RefusingRegistry>(
              std::make_unique<FileRegistry>(path("config/Quarvel"), std::move(onWarning)), refuseWrites);
        },
        kProgram, desktop());
    // An empty argument list, so no document is opened at startup.
    app = std::make_unique<Quarvel2App>(host, std::vector<std::string>(), shell.get());
    // The dialogs come with the main window's first paint.
    if (!showUntilFirstShowDone(*app->FQuarvel2)) ADD_FAILURE() << "the main window was never drawn";
  }
  void stop() {
    // The app goes first because it holds a raw pointer to the shell; the recent files are written
    // explicitly before the shell is destroyed, which is what the MRU test reads back from the
    // store.
    app.reset();
    shell->storeRecentFiles();
    shell.reset();
  }
  std::unique_ptr<DesktopIntegration> desktop() const {
    // The no-op callback ignores the list of strings it is given; the register test builds a
    // second instance of this only to learn the paths of the files it checks.
    return std::make_unique<DesktopIntegration>(kProgram, path("data"), path("config"),
                                                [](const std::vector<std::string>&) {});
  }
  // A separate registry over the same file: before start() it plants values, after stop() it reads
  // what the editor saved.
  FileRegistry store() const { return FileRegistry(path("config/Quarvel")); }

  TFQuarvel2& window() { return *app->FQuarvel2; }
  Quarvel2Global& state() { return app->state; }
  // The answer is queued before the action is triggered, because the dialog is shown while
  // trigger() runs.
  void showOptions(std::function<void(TFOptions&)> act) {
    host.dialogAnswers.push_back(user(std::move(act)));
    window().Options1->trigger();
  }

  // findChild returns nullptr for an unknown name, which the first test asserts against before
  // using the box.
  static QCheckBox* checkBox(TFOptions& d, const char* name) { return d.findChild<QCheckBox*>(name); }
  // Linear search of the standard colours by name; an unknown name gives -1, e.g. "Olive" gives 3
  // as the second colour-box test relies on.
  static int colorIndex(const char* name) {
    const auto& colors = ColorComboBox::standardColors();
    for (std::size_t i = 0; i < colors.size(); ++i)
      if (QLatin1String(colors[i].name) == QLatin1String(name)) return static_cast<int>(i);
    return -1;
  }

  QStringList recentMenuEntries() const {
    QStringList out;
    // Only actions named MRUItem... are recent files, in menu order, e.g. "&1 b.jam" for the
    // newest.
    for (QAction* a : app->FQuarvel2->FileMenu->actions())
      if (a->objectName().startsWith(QStringLiteral("MRUItem"))) out << a->text();
    return out;
  }

  QTemporaryDir dir;
  ScriptedHost host;
  // Declared before shell so it outlives the RefusingRegistry that refers to it; app is declared
  // last so it is destroyed before the shell it points to.
  bool refuseWrites = false;
  std::unique_ptr<ShellServices> shell;
  std::unique_ptr<Quarvel2App> app;
};

TEST(ColorComboBoxTest, ListsTheSixteenColoursAsSampleAndName) {
  const std::pair<const char*, std::uint32_t> expected[] = {
      {"Black", 0x000000}, {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
      {"Navy", 0x800000},  {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
      {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},   {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
      {"Blue", 0xFF0000},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF}};
  ColorComboBox box;
  EXPECT_FALSE(box.isEditable());
  ASSERT_EQ(box.count(), 16);
  for (int i = 0; i < 16; ++i) {
    const auto& [name, value] = expected[i];
    EXPECT_EQ(box.itemText(i), name);
    box.setCurrentIndex(i);
    // ColorValue follows the selection, so each entry's value is checked by selecting it first.
    EXPECT_EQ(box.ColorValue(), value) << name;
    // The sample is the colour itself (0x00BBGGRR shown as RGB).
    const QImage sample = box.itemIcon(i).pixmap(box.iconSize()).toImage();
    // The value keeps red in its low byte, e.g. 0x123456 gives red 0x56, green 0x34, blue 0x12.
    const QRgb rgb = qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    // Masking with 0xFFFFFF drops the alpha byte so only the colour channels are compared.
    EXPECT_EQ(sample.pixel(sample.width() / 2, sample.height() / 2) & 0xFFFFFF, rgb & 0xFFFFFF) << name;
  }
}

TEST(ColorComboBoxTest, AColourOutsideTheListIsKeptUntilTheUserPicks) {
  ColorComboBox box;
  // The second pass starts with Olive already selected, so setColorValue must also clear an
  // existing selection, not only leave none.
  for (std::uint32_t outside : {0x123456u, 0xFF00000Cu /* a system colour */}) {
    box.setColorValue(outside);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), QString());
    EXPECT_EQ(box.ColorValue(), outside);
    box.setCurrentIndex(3);  // the user picks Olive
    EXPECT_EQ(box.ColorValue(), 0x008080u);
  }
  // A value that is in the list selects its entry and shows its name.
  box.setColorValue(0x0000FF);
  EXPECT_EQ(box.currentText(), QStringLiteral("Red"));
  EXPECT_EQ(box.ColorValue(), 0x0000FFu);
}

TEST_F(OptionsTest, EveryOptionShowsClosesBackAndSurvivesARestart) {
  start();
  // The second pass starts from the inverse of the first, so every box is seen both ways.
  struct Pass {
    bool first;
    std::uint32_t normal, selected;  // before
    const char *newNormal, *newSelected;
    std::uint32_t normalAfter, selectedAfter;
  };
  const Pass passes[] = {{true, 0x800000, 0xC0C0C0, "Red", "Lime", 0x0000FF, 0x00FF00},
                         {false, 0x00FFFF, 0x000000, "Blue", "Teal", 0xFF0000, 0x808000}};
  for (const Pass& pass : passes) {
    for (std::size_t i = 0; i < std::size(kBoolOptions); ++i)
      state().*kBoolOptions[i].option = (i % 2 == 0) == pass.first;
    state().GridNormalColor = pass.normal;
    state().GridSelectedColor = pass.selected;
    // A copy taken before the dialog opens, so the checks inside and after it compare against the
    // old values.
    const EditorOptions before = state();

    showOptions([&](TFOptions& d) {
      for (const BoolOption& o : kBoolOptions) {
        QCheckBox* box = checkBox(d, o.control);
        ASSERT_NE(box, nullptr) << o.control;
        EXPECT_EQ(box->isChecked(), before.*o.option) << o.control;
        // Every box is clicked once, so after Close each option must be the inverse of before.
        box->click();
      }
      EXPECT_EQ(d.CCBNormal->ColorValue(), pass.normal);
      EXPECT_EQ(d.CCBSelected->ColorValue(), pass.selected);
      d.CCBNormal->setCurrentIndex(colorIndex(pass.newNormal));
      d.CCBSelected->setCurrentIndex(colorIndex(pass.newSelected));
      d.BClose->click();
    });

    for (const BoolOption& o : kBoolOptions) EXPECT_EQ(state().*o.option, !(before.*o.option)) << o.control;
    EXPECT_EQ(state().GridNormalColor, pass.normalAfter);
    EXPECT_EQ(state().GridSelectedColor, pass.selectedAfter);

    const EditorOptions chosen = state();
    // A stop and start is a restart: the chosen options must come back from the file registry.
    stop();
    start();
    for (const BoolOption& o : kBoolOptions) EXPECT_EQ(state().*o.option, chosen.*o.option) << o.control;
    EXPECT_EQ(state().GridNormalColor, pass.normalAfter);
    EXPECT_EQ(state().GridSelectedColor, pass.selectedAfter);
  }
  // Exactly one showing per pass; the restarts show no other dialog.
  EXPECT_EQ(host.dialogs, (std::vector<QString>{"FOptions", "FOptions"}));
}

TEST_F(OptionsTest, AStoredColourOutsideTheListShowsNoSelectionAndIsKept) {
  // Planted as decimal text before start, the way the editor is expected to store colours.
  store().writeText(RegistryRoot::CurrentUser, kSettingsKey, "GridNormalColor", "1193046");  // 0x123456
  start();
  ASSERT_EQ(state().GridNormalColor, 0x123456u);
  showOptions([](TFOptions& d) {
    EXPECT_EQ(d.CCBNormal->currentIndex(), -1);
    // Nothing is planted for the selected colour, so it shows the value the test expects as its
    // starting one, Red.
    EXPECT_EQ(d.CCBSelected->currentIndex(), colorIndex("Red"));
    d.CCBSelected->setCurrentIndex(colorIndex("Blue"));
    d.BClose->click();
  });
  // The untouched colour stays as stored although the list cannot show it.
  EXPECT_EQ(state().GridNormalColor, 0x123456u);
  EXPECT_EQ(state().GridSelectedColor, 0xFF0000u);
  stop();
  // After stop() the stored text is still the planted decimal value.
  EXPECT_EQ(store().readText(RegistryRoot::CurrentUser, kSettingsKey, "GridNormalColor"), "1193046");
}

TEST_F(OptionsTest, TheCloseBoxDiscardsEveryChangeAndEscDoesNotClose) {
  start();
  const EditorOptions before = state();
  showOptions([](TFOptions& d) {
    for (const BoolOption& o : kBoolOptions) checkBox(d, o.control)->click();
    d.CCBNormal->setCurrentIndex(colorIndex("Red"));
    d.CCBSelected->setCurrentIndex(colorIndex("Blue"));
    // There is no cancel button: Esc leaves the dialog open.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc is sent straight to the dialog, so the check that it stays visible sees the dialog's own
    // key handling.
    QApplication::sendEvent(&d, &esc);
    EXPECT_TRUE(d.isVisible());
    // close() stands for the close box.
    d.close();
  });
  for (const BoolOption& o : kBoolOptions) EXPECT_EQ(state().*o.option, before.*o.option) << o.control;
  EXPECT_EQ(state().GridNormalColor, before.GridNormalColor);
  EXPECT_EQ(state().GridSelectedColor, before.GridSelectedColor);
  // The next showing starts from the options, not from what was left behind.
  showOptions([&](TFOptions& d) {
    for (const BoolOption& o : kBoolOptions) EXPECT_EQ(checkBox(d, o.control)->isChecked(), before.*o.option);
    EXPECT_EQ(d.CCBNormal->ColorValue(), before.GridNormalColor);
    EXPECT_EQ(d.CCBSelected->ColorValue(), before.GridSelectedColor);
    d.close();
  });
}

TEST_F(OptionsTest, CloseRedrawsTheOverlayAndSetsTheGridButton) {
  start();
  // Two 32-by-32 textures side by side, the first at (0,0) and the second at (64,0).
  window().OpenDocument(saveDocument(dir, "two.jam", withTextures(64, {{0, 0, 32, 32, 1}, {64, 0, 32, 32, 2}})));
  ASSERT_TRUE(window().document().JAMLoaded());
  const QImage& view = window().JAMImage32->bitmap();
  constexpr QRgb kGreen = 0xFF00FF00, kRed = 0xFFFF0000, kCanvas = 0xFF404040;
  // The first texture is the selected one after opening, so its top-left pixel carries the
  // selected colour and the second's the normal one.
  const QPoint normalFrame(64, 0), selectedFrame(0, 0);
  ASSERT_EQ(view.pixel(normalFrame), kGreen);
  ASSERT_EQ(view.pixel(selectedFrame), kRed);

  // The close box: the old colour stays.
  showOptions([](TFOptions& d) {
    d.CCBNormal->setCurrentIndex(colorIndex("Red"));
    d.close();
  });
  // The close box applied nothing, so the normal frame keeps its old colour.
  EXPECT_EQ(view.pixel(normalFrame), kGreen);

  showOptions([](TFOptions& d) {
    d.CCBNormal->setCurrentIndex(colorIndex("Red"));
    d.BClose->click();
  });
  // Close applies the colour and redraws the overlay at once, without any other action.
  EXPECT_EQ(view.pixel(normalFrame), kRed);

  // No grid: the button is released and the frames are gone.
  ASSERT_TRUE(window().TBGrid->isChecked());
  showOptions([](TFOptions& d) {
    d.CBShowGrid->setChecked(false);
    d.BClose->click();
  });
  // Turning the grid off also releases the toolbar's grid button and erases both frames.
  EXPECT_FALSE(window().TBGrid->isChecked());
  EXPECT_EQ(view.pixel(normalFrame), kCanvas);
  EXPECT_EQ(view.pixel(selectedFrame), kCanvas);
}

TEST_F(OptionsTest, RegisterAndUnregisterSayWhatTheyDid) {
  start();
  // The lambda owns its own DesktopIntegration, moved into the capture, so it can recompute the
  // two file paths at each call.
  const auto desktopFiles = [d = desktop()] {
    return std::pair{QFile::exists(QString::fromStdString(d->mimePackagePath())),
                     QFile::exists(QString::fromStdString(d->desktopEntryPath()))};
  };
  showOptions([&](TFOptions& d) {
    d.BRegisterJAM->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(host.messages[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(host.messages[0].text, QStringLiteral("The .JAM file extension has been registered to Quarvel2000"));
    // Registering writes the default value of .JAM and the open command under the classes root and
    // creates both desktop files.
    EXPECT_EQ(store().readText(RegistryRoot::ClassesRoot, ".JAM", ""), "JAMfile");
    EXPECT_EQ(store().readText(RegistryRoot::ClassesRoot, "JAMfile\\Shell\\Open\\Command", ""),
              "\"/opt/quarvel/bin/quarvel\" \"%1\"");
    EXPECT_EQ(desktopFiles(), std::pair(true, true));

    d.BUnregisterJAM->click();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].kind, MessageKind::Information);
    EXPECT_EQ(host.messages[1].text, QStringLiteral("The .JAM file extension has been unregistered"));
    // Unregistering removes both keys and both desktop files.
    EXPECT_FALSE(store().keyExists(RegistryRoot::ClassesRoot, ".JAM"));
    EXPECT_FALSE(store().keyExists(RegistryRoot::ClassesRoot, "JAMfile"));
    EXPECT_EQ(desktopFiles(), std::pair(false, false));
    d.close();
  });
}

TEST_F(OptionsTest, AFailingAssociationIsReportedInsteadOfTheConfirmationAndTheDialogStays) {
  struct Case {
    const char* button;
    bool registeredBefore;
    const char* error;
  };
  const Case cases[] = {
      {"BRegisterJAM", false, "Failed to create key .JAM"},
      {"BUnregisterJAM", true, "Failed to delete key JAMfile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    start();
    // For unregistering, the extension is first registered with writes allowed, so there is
    // something to delete.
    if (c.registeredBefore) shell->registerExtension();
    // Cleared so that only the failure's message is counted.
    host.messages.clear();
    showOptions([&](TFOptions& d) {
      // Writes are refused only around the click, so the later stop() can still save the settings.
      refuseWrites = true;
      d.findChild<QPushButton*>(c.button)->click();
      refuseWrites = false;
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
      // The error carries the application title as its caption, unlike the "Information" caption
      // of a success.
      EXPECT_EQ(host.messages[0].caption, applicationTitle());
      EXPECT_EQ(host.messages[0].text, QString::fromLatin1(c.error));
      EXPECT_TRUE(d.isVisible());
      d.close();
    });
    // The editor is stopped after each case so the next starts a fresh run over the same files.
    stop();
  }
}

TEST_F(OptionsTest, ClearMRUListTakesEffectEvenWhenTheCloseBoxFollows) {
  start();
  window().OpenDocument(saveDocument(dir, "a.jam", withTextures(16, {{0, 0, 8, 8, 1}})));
  window().OpenDocument(saveDocument(dir, "b.jam", withTextures(16, {{0, 0, 8, 8, 1}})));
  // The newest file is listed first.
  ASSERT_EQ(recentMenuEntries(), (QStringList{"&1 b.jam", "&2 a.jam"}));
  stop();
  // After the restart the two entries come back from the store.
  start();
  ASSERT_EQ(recentMenuEntries().size(), 2);
  showOptions([](TFOptions& d) {
    // Clearing takes effect at once; the following close box does not undo it.
    d.BClearMRUList->click();
    d.close();
  });
  EXPECT_TRUE(recentMenuEntries().isEmpty());
  EXPECT_TRUE(shell->recentFiles().empty());
  // No confirmation or message is shown for clearing.
  EXPECT_TRUE(host.messages.empty());
  stop();
  // After stop() the list is gone from the store as well, not just from the menu.
  EXPECT_FALSE(store().keyExists(RegistryRoot::CurrentUser, "Software\\Quarvel\\MRU Items"));
}

TEST_F(OptionsTest, LayoutTabOrderAndButtons) {
  start();
  // The dialog is examined without being shown through the host, so no answer is queued.
  TFOptions& d = *app->FQuarvel2->optionsDialog();
  EXPECT_TRUE(d.captionsFit());
  EXPECT_EQ(d.size(), QSize(416, 375));
  // No default button: Enter presses nothing.
  for (QPushButton* b : d.findChildren<QPushButton*>()) {
    EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
    EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
  }
  QStringList order;
  QWidget* w = d.BClose;
  // Walks the focus chain once around from Close back to Close, recording only widgets that accept
  // Tab focus.
  do {
    if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
    w = w->nextInFocusChain();
  } while (w != d.BClose);
  EXPECT_EQ(order, (QStringList{"BClose", "BUnregisterJAM", "BRegisterJAM", "BClearMRUList", "CBRememberLastDirectory",
                                "CCBNormal", "CBShowGrid", "CCBSelected", "CBOnlyShowSelection",
                                "CBDisableJAMPreview", "CBDirectlyEditJAMFlags", "CBAlwaysApplyBlackFixWhenSaving",
                                "CBShowPlacesBar", "CBOverwriteWithoutPrompt"}));
}

TEST_F(OptionsTest, WithoutASettingsStoreTheActionsAreDisabled) {
  // No shell services, so the dialog has no settings store behind it.
  app = std::make_unique<Quarvel2App>(host, std::vector<std::string>(), nullptr);
  ASSERT_TRUE(showUntilFirstShowDone(*app->FQuarvel2));
  for (QPushButton* b : {app->FQuarvel2->optionsDialog()->BRegisterJAM, app->FQuarvel2->optionsDialog()->BUnregisterJAM, app->FQuarvel2->optionsDialog()->BClearMRUList})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(app->FQuarvel2->optionsDialog()->BClose->isEnabled());
  // Reset here so TearDown skips stop(), which would call storeRecentFiles on the null shell.
  app.reset();
}

}  // namespace
}  // namespace quarvel::testing
