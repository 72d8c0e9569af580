// Opening and saving documents: the open and save commands, the unsaved-changes prompt from
// every place that asks it, drops, failures, and the black fix before saving.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "ui/application.h"
#include "ui/error_handler.h"
#include "editor/texture_tree.h"
#include "jam_test_files.h"
#include "image/bmp_codec.h"
#include "platform/file_io.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

using MB = MessageButton;

const QString kPrompt = "This JAM has been changed. Do you want to save it now?";

// Returns the whole contents of the file, or an empty array when it cannot be opened for reading,
// so a missing file reads as empty instead of stopping the test.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below the folder, as the system's bytes.
std::set<std::string> allFiles(const QTemporaryDir& folder) {
  // The save tests compare these path sets before and after a save to prove that no file appeared
  // under any other name. A std::set makes that comparison independent of order. Paths come from
  // encodeName, so names that are not UTF-8 keep their raw bytes and match the std::string paths
  // that the cases build.
  std::set<std::string> out;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(QFile::encodeName(folder.path()).toStdString()))
    if (entry.is_regular_file()) out.insert(entry.path().string());
  return out;
}

// Each test starts with two sample JAMs in the test folder and a window made after both exist. The
// test reads the recorded messages and file dialogs from host afterwards.
class OpenSaveTest : public MainWindowTest {
 protected:
  // The black fix is switched off by default so that a save writes the document's bytes unchanged.
  // The byte comparisons depend on that, and the two black-fix tests turn it back on themselves.
  void SetUp() override {
    MainWindowTest::SetUp();
    first = save("first.jam", withTextures(16, {{0, 0, 8, 8, 11}}));
    // second has two texture entries where first has one.
    // OpenRemembersTheFolderAndSelectsTheFirstTexture needs the second entry so that its click can
    // select index 1.
    second = save("second.jam", withTextures(32, {{0, 0, 8, 8, 22}, {8, 0, 8, 8, 23}}));
    make();
    state.AlwaysFixBlackTransparency = false;
  }

  // The first document, open and changed.
  void openChanged() {
    // Asserting the load here stops a prompt case at once if first fails to open, instead of
    // running it against no document.
    window->OpenDocument(first);
    ASSERT_TRUE(doc().JAMLoaded());
    // SaveAsKeepsTheLoadedNameAndWritesTheDocument shows that after this change the document is
    // marked modified, yet a save still writes exactly first's bytes.
    changeWithoutChangingBytes(*window);
  }

  // Only the first message with the prompt text is checked. If its caption, kind or buttons (Yes,
  // No, Cancel in that order) differ, the result is false and the search does not go on to later
  // messages.
  bool promptShown() const {
    for (const auto& m : host.messages)
      if (m.text == kPrompt) return m.caption == "Confirm" && m.kind == MessageKind::Confirmation &&
                                    m.buttons == std::vector<MB>{MB::Yes, MB::No, MB::Cancel};
    return false;
  }

  QString first, second;
};

// The unsaved-changes prompt, for each command that asks it and each answer.
enum class Command { Open, Drop, Close, Exit };
// YesSaveCancelled answers the save dialog with nullopt, as if the user closed it. YesSaveFails
// gives a path inside a folder that does not exist, so the write fails.
enum class Answer { Yes, YesSaveCancelled, YesSaveFails, No, Cancel };

struct PromptCase {
  Command command;
  Answer answer;
  bool goesOn;  // the command carried on after the prompt
};

class PromptTable : public OpenSaveTest, public ::testing::WithParamInterface<PromptCase> {};

// The answers are queued before the command runs. The prompt takes the first message answer, and
// each file dialog takes the next file answer in order. For Yes, the save dialog comes first.
TEST_P(PromptTable, AnswersDecideWhetherTheCommandGoesOn) {
  const PromptCase c = GetParam();
  openChanged();
  // Only a successful Yes may create this file. The check after the command relies on the
  // cancelled and failing saves leaving it absent.
  const QString savedAs = dir.filePath("saved.jam");
  switch (c.answer) {
    case Answer::Yes:
      host.messageAnswers = {MB::Yes};
      host.fileAnswers.push_back(savedAs);
      break;
    case Answer::YesSaveCancelled:
      host.messageAnswers = {MB::Yes};
      host.fileAnswers.push_back(std::nullopt);
      break;
    case Answer::YesSaveFails:
      host.messageAnswers = {MB::Yes};
      host.fileAnswers.push_back(dir.filePath("no such folder/saved.jam"));
      break;
    case Answer::No: host.messageAnswers = {MB::No}; break;
    case Answer::Cancel: host.messageAnswers = {MB::Cancel}; break;
  }
  // Open asks for a file through a second dialog after the prompt, so its answer is queued behind
  // the save answer, and only when the command is meant to go on. Drop already names second, so it
  // needs no dialog answer.
  const bool opens = c.command == Command::Open || c.command == Command::Drop;
  if (opens && c.goesOn && c.command == Command::Open) host.fileAnswers.push_back(second);

  // Only FormCloseQuery returns whether the window may close. For Exit the test reads
  // window->terminated() instead.
  bool closeAllowed = false;
  switch (c.command) {
    case Command::Open: window->Open1Click(); break;
    case Command::Drop: window->DFTDrop({second}); break;
    case Command::Close: closeAllowed = window->FormCloseQuery(); break;
    case Command::Exit: window->Exit1Click(); break;
  }

  EXPECT_TRUE(promptShown());
  EXPECT_EQ(QFileInfo::exists(savedAs), c.answer == Answer::Yes);
  if (c.command == Command::Close) {
    EXPECT_EQ(closeAllowed, c.goesOn);
  }
  if (c.command == Command::Exit) {
    EXPECT_EQ(window->terminated(), c.goesOn);
  }
  if (opens) {
    // For Open and Drop, going on means second became the current file; stopping leaves first in
    // place.
    EXPECT_EQ(doc().CurrentFileName(), (c.goesOn ? second : first).toStdString());
  }
  // Work that was not saved is never thrown away behind the user's back.
  if (!c.goesOn) {
    EXPECT_TRUE(doc().Modified());
    EXPECT_TRUE(doc().JAMLoaded());
    // The trailing asterisk in the title marks unsaved changes.
    EXPECT_EQ(window->windowTitle(), "Quarvel2000 - [ first.jam ]*");
  }
  // After a save, Open and Drop replace the document with second, so Modified would not reflect
  // the save. Only Close and Exit keep the saved document to check.
  if (c.answer == Answer::Yes && !opens) {
    EXPECT_FALSE(doc().Modified());
  }
}

// The four commands times five answers give 20 cases. Only a Yes whose save succeeds and a plain
// No let the command go on.
std::vector<PromptCase> promptCases() {
  std::vector<PromptCase> cases;
  for (Command command : {Command::Open, Command::Drop, Command::Close, Command::Exit}) {
    cases.push_back({command, Answer::Yes, true});
    cases.push_back({command, Answer::YesSaveCancelled, false});
    cases.push_back({command, Answer::YesSaveFails, false});
    cases.push_back({command, Answer::No, true});
    cases.push_back({command, Answer::Cancel, false});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, PromptTable, ::testing::ValuesIn(promptCases()));

// With an unchanged document, Exit ends at once and shows no message of any kind.
TEST_F(OpenSaveTest, NoPromptWithoutChanges) {
  window->OpenDocument(first);
  window->Exit1Click();
  EXPECT_TRUE(window->terminated());
  EXPECT_TRUE(host.messages.empty());
}

// nullopt plays the user cancelling the open dialog. Everything checked before the cancel is the
// set of arguments the window handed to the host's dialog.
TEST_F(OpenSaveTest, OpenDialogSetUpAndCancel) {
  window->OpenDocument(first);
  state.LastJAMDir = "/some/where/";
  state.ShowPlacesBar = false;
  host.fileAnswers.push_back(std::nullopt);
  window->Open1Click();
  ASSERT_EQ(host.fileDialogs.size(), 1u);
  const ShownFileDialog& d = host.fileDialogs[0];
  EXPECT_FALSE(d.save);
  EXPECT_TRUE(d.preview);
  EXPECT_TRUE(d.previewHandlerSet);
  EXPECT_EQ(d.title, "Open a JAM file");
  EXPECT_EQ(d.filter, "JAM files|*.JAM|All files|*.*");
  EXPECT_EQ(d.initialDir, "/some/where/");
  EXPECT_FALSE(d.showPlacesBar);
  // Help and sizing must both be off, while hide-read-only must be on.
  EXPECT_EQ(d.options & (ofShowHelp | ofEnableSizing), 0u);
  EXPECT_TRUE(d.options & ofHideReadOnly);
  // Cancel changes nothing.
  EXPECT_EQ(doc().CurrentFileName(), first.toStdString());
  EXPECT_EQ(state.LastJAMDir, "/some/where/");
  EXPECT_EQ(window->windowTitle(), "Quarvel2000 - [ first.jam ]");
}

TEST_F(OpenSaveTest, OpenRemembersTheFolderAndSelectsTheFirstTexture) {
  window->OpenDocument(first);
  doc().select(0);
  host.fileAnswers.push_back(second);
  window->Open1Click();
  // The remembered folder always ends with a slash.
  EXPECT_EQ(state.LastJAMDir, (dir.path() + "/").toStdString());
  // A left click at (10, 2) on the image selects texture 1 of second. Opening the same file again
  // resets the selection to the first texture.
  window->JAMImage32MouseDown(Qt::LeftButton, {}, 10, 2);
  EXPECT_EQ(doc().SelectedTexture(), 1);
  host.fileAnswers.push_back(second);
  window->Open1Click();
  EXPECT_EQ(doc().SelectedTexture(), 0);
}

// A file with the wrong contents produces exactly one error and leaves nothing loaded: no name, no
// tree nodes, a bare title, and Save disabled on both the menu and the toolbar.
TEST_F(OpenSaveTest, FailedLoadsLeaveNoDocument) {
  const QString notJam = dir.filePath("notes.jam");
  {
    QFile f(notJam);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello, world");
  }
  window->OpenDocument(first);
  window->OpenDocument(notJam);
  ASSERT_EQ(host.texts(), std::vector<QString>{"Error: This is not a hardware JAM."});
  EXPECT_EQ(host.messages[0].caption, "Error");
  EXPECT_FALSE(doc().JAMLoaded());
  EXPECT_EQ(doc().jam(), nullptr);
  EXPECT_TRUE(doc().CurrentFileName().empty());
  EXPECT_EQ(window->windowTitle(), "Quarvel2000");
  EXPECT_EQ(window->JAMTreeNT->nodeCount(), 0);
  EXPECT_FALSE(window->Save1->isEnabled());
  EXPECT_FALSE(window->TBSave->isEnabled());

  // A missing file fails without a word.
  window->OpenDocument(first);
  window->OpenDocument(dir.filePath("missing.jam"));
  // Still one message, so opening the missing file added none.
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(doc().JAMLoaded());
}

// A folder, FIFO or device named as the file to open: the editor says what is wrong and ends
// with no document, as after any failed load.
TEST_F(OpenSaveTest, OpeningWhatIsNotARegularFileSaysSo) {
  // A folder and a FIFO given .jam names, plus /dev/null, each get the same not-a-regular-file
  // message with the path quoted. Messages are cleared on each round, so host.texts() holds only
  // this path's message.
  const std::string folder = dir.filePath("folder.jam").toStdString(), fifo = dir.filePath("fifo.jam").toStdString();
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  for (const std::string& path : {folder, fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    host.messages.clear();
    window->OpenDocument(first);
    window->OpenDocument(path);
    EXPECT_EQ(host.texts(), std::vector<QString>{QString::fromStdString("Error: \"" + path + "\" is not a regular file.")});
    EXPECT_FALSE(doc().JAMLoaded());
    EXPECT_EQ(window->windowTitle(), "Quarvel2000");
  }
}

// A file whose name is not UTF-8 (Latin-1 "café") opens from the command line and by a drop,
// and its name shows readably.
TEST_F(OpenSaveTest, FileNamesThatAreNotUtf8OpenFromTheCommandLineAndByADrop) {
  // The name is raw bytes, not text. The title below shows the odd byte as the four characters
  // backslash, x, E, 9.
  const std::string path = dir.path().toStdString() + "/caf\xE9.jam";
  {
    samples::CollectingReporter reporter;
    THWJAM jam(reporter);
    withTextures(16, {{0, 0, 8, 8, 11}})(jam);
    ASSERT_TRUE(jam.SaveToFile(path));
  }
  QMimeData data;
  // Percent-encoding every byte except the slashes carries the non-UTF-8 byte into the URL
  // unchanged.
  data.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  // The window must accept the drag for the following drop to count.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  EXPECT_EQ(doc().CurrentFileName(), path);
  EXPECT_TRUE(doc().JAMLoaded());
  EXPECT_EQ(window->windowTitle(), "Quarvel2000 - [ caf\\xE9.jam ]");

  // The window is rebuilt with the path as its command-line argument. The load is checked only
  // after the first show has completed.
  window.reset();
  make(std::vector<std::string>{path});
  ASSERT_TRUE(showUntilFirstShowDone(*window));
  EXPECT_TRUE(doc().JAMLoaded());
  EXPECT_EQ(doc().CurrentFileName(), path);
  EXPECT_TRUE(host.messages.empty());
  ::unlink(path.c_str());  // a name Qt's temporary folder cannot remove
}

// A file that ends too early raises an error, which runGuarded catches. The error is shown under
// the caption Quarvel2000, not Error, and jam() is left null with Save disabled.
TEST_F(OpenSaveTest, RaisedLoadErrorIsShownAndLeavesNoHalfLoadedDocument) {
  // The right magic, then the file ends inside the counts.
  const QString cut = dir.filePath("cut.jam");
  {
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("7F969800 0100"));
  }
  window->OpenDocument(first);
  runGuarded([&] { window->OpenDocument(cut); });
  ASSERT_EQ(host.texts(), std::vector<QString>{"Read beyond end of file"});
  EXPECT_EQ(host.messages[0].caption, "Quarvel2000");
  EXPECT_EQ(doc().jam(), nullptr);
  EXPECT_FALSE(doc().JAMLoaded());
  EXPECT_FALSE(window->Save1->isEnabled());
}

TEST_F(OpenSaveTest, ThreeDroppedFilesOpenOnlyTheFirst) {
  // Only the first name is opened. other.jam does not even exist, yet this drop adds no message,
  // as the single error text checked later shows.
  window->DFTDrop({second, first, dir.filePath("other.jam")});
  EXPECT_EQ(doc().CurrentFileName(), second.toStdString());
  EXPECT_EQ(state.LastJAMDir, (dir.path() + "/").toStdString());
  // A dropped file that is not a JAM is refused by the loader.
  const QString text = dir.filePath("readme.txt");
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a jam");
  }
  // The loader, not the file extension, is what refuses the text file.
  window->DFTDrop({text});
  EXPECT_FALSE(doc().JAMLoaded());
  EXPECT_EQ(host.texts(), std::vector<QString>{"Error: This is not a hardware JAM."});
}

// Saving here always asks for a name. The dialog proposes the loaded name and starts in
// LastJAMDir. The file is written to the typed path with no extension added. Afterwards the
// document keeps its loaded name, the title loses its asterisk, and LastJAMDir moves to the
// target's folder.
TEST_F(OpenSaveTest, SaveAsKeepsTheLoadedNameAndWritesTheDocument) {
  window->OpenDocument(first);
  changeWithoutChangingBytes(*window);
  state.LastJAMDir = (dir.path() + "/").toStdString();
  const QString target = dir.filePath("sub/copy");  // no extension: written exactly as typed
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  host.fileAnswers.push_back(target);
  EXPECT_TRUE(window->Save1Click());

  ASSERT_EQ(host.fileDialogs.size(), 1u);
  const ShownFileDialog& d = host.fileDialogs[0];
  EXPECT_TRUE(d.save);
  EXPECT_EQ(d.title, "Save a JAM file");
  EXPECT_EQ(d.fileName, "first.jam");
  EXPECT_EQ(d.initialDir, dir.path() + "/");
  EXPECT_EQ(d.filter, "JAM files|*.JAM|All files|*.*");
  EXPECT_TRUE(d.options & ofOverwritePrompt);
  EXPECT_EQ(d.options & (ofShowHelp | ofEnableSizing), 0u);

  // Identical bytes show that the change only marked the document as modified.
  EXPECT_EQ(bytesOf(target), bytesOf(first));
  EXPECT_FALSE(QFileInfo::exists(target + ".jam"));
  EXPECT_EQ(window->windowTitle(), "Quarvel2000 - [ first.jam ]");
  EXPECT_EQ(doc().CurrentFileName(), first.toStdString());
  EXPECT_EQ(state.LastJAMDir, (dir.path() + "/sub/").toStdString());

  // Overwrite without prompt drops the question.
  state.OverwriteWithoutPrompt = true;
  // Cancelling the dialog makes Save1Click return false. The check that follows is about the
  // dialog options only.
  host.fileAnswers.push_back(std::nullopt);
  EXPECT_FALSE(window->Save1Click());
  EXPECT_FALSE(host.fileDialogs[1].options & ofOverwritePrompt);
}

// Mode 0444 makes the target read-only, so the write fails. The old contents, the modified flag,
// the asterisk and LastJAMDir all stay as they were. The error text names the file.
TEST_F(OpenSaveTest, FailedWriteKeepsTheOldFileAndTheAsterisk) {
  window->OpenDocument(second);
  changeWithoutChangingBytes(*window);
  const QString target = dir.filePath("locked.jam");
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("precious");
  }
  ASSERT_EQ(::chmod(target.toLocal8Bit().constData(), 0444), 0);
  host.fileAnswers.push_back(target);
  EXPECT_FALSE(window->Save1Click());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, "Error");
  EXPECT_TRUE(host.messages[0].text.contains("locked.jam")) << host.messages[0].text.toStdString();
  EXPECT_EQ(bytesOf(target), "precious");
  EXPECT_TRUE(doc().Modified());
  EXPECT_EQ(window->windowTitle(), "Quarvel2000 - [ second.jam ]*");
  EXPECT_EQ(state.LastJAMDir, (dir.path() + "/").toStdString());
}

// The save writes to fixed.jam, yet the title keeps black.jam and loses its asterisk. The status
// bar counts all 256 pixels of the row as fixed, and the file read back holds the word 0x0841 at
// each of them.
TEST_F(OpenSaveTest, BlackFixRunsBeforeSaving) {
  const QString black = save("black.jam", withTextures(1, {{0, 0, 4, 1, 3}}, 0x000000));
  window->OpenDocument(black);
  state.AlwaysFixBlackTransparency = true;
  const QString target = dir.filePath("fixed.jam");
  host.fileAnswers.push_back(target);
  EXPECT_TRUE(window->Save1Click());
  EXPECT_FALSE(doc().Modified());
  EXPECT_EQ(window->windowTitle(), "Quarvel2000 - [ black.jam ]");
  EXPECT_EQ(window->statusText(2), "256 pixels 'fixed'.");

  samples::CollectingReporter reporter;
  THWJAM written(reporter);
  ASSERT_TRUE(written.LoadFromFile(target.toStdString()));
  for (int x = 0; x < 256; ++x) ASSERT_EQ(ColorTo565(written.Canvas->pixel(x, 0)), 0x0841) << x;
}

// Colours too dark for the 5-6-5 word to hold anything but 0 are black to the game as well: an
// imported 24-bit canvas holding them is saved without a single word 0x0000, and undoing the fix
// gives the imported colours back.
TEST_F(OpenSaveTest, TheFixBeforeSavingCatchesColoursSavedAsBlack) {
  // The imported picture is grey except row 1, where x 10 to 13 hold colours whose 5-6-5 word is
  // 0. For example, 0x070307 has red 7, green 3 and blue 7, all below the smallest step of their
  // fields. Red 8 at x 20 already gives a non-zero word.
  const QString sheet = save("sheet.jam", withTextures(2, {{0, 0, 4, 1, 3}}, 0x808080));
  window->OpenDocument(sheet);
  state.AlwaysFixBlackTransparency = true;
  Bitmap picture(256, 2, PixelFormat::Rgb24);
  picture.fill(0x808080);
  const Color darks[] = {0x040204, 0x070307, 0x000000, 0x000001};
  for (int i = 0; i < 4; ++i) picture.setPixel(10 + i, 1, darks[i]);
  picture.setPixel(20, 1, 0x000008);  // red 8, saved as the word 0x0800: left alone
  const QString image = dir.filePath("dark.bmp");
  quarvel::testing::writeBytes(image.toStdString(), encodeBmp(picture));
  host.fileAnswers.push_back(image);
  window->ImportCanvas1Click();
  ASSERT_TRUE(host.messages.empty());

  const QString target = dir.filePath("saved.jam");
  host.fileAnswers.push_back(target);
  EXPECT_TRUE(window->Save1Click());
  // Exactly the four dark pixels are counted. Neither the grey nor x 20 is touched.
  EXPECT_EQ(window->statusText(2), "4 pixels 'fixed'.");
  samples::CollectingReporter reporter;
  THWJAM written(reporter);
  ASSERT_TRUE(written.LoadFromFile(target.toStdString()));
  for (int x = 0; x < 256; ++x) {
    const std::uint16_t word = ColorTo565(written.Canvas->pixel(x, 1));
    ASSERT_EQ(word, x >= 10 && x < 14 ? 0x0841 : x == 20 ? 0x0800 : ColorTo565(0x808080)) << x;
  }

  // One undo brings back the imported dark colours exactly, undoing the fix but not the import.
  window->Undo1->trigger();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(doc().jam()->Canvas->pixel(10 + i, 1), darks[i]) << i;
}

// Names that are not UTF-8: the dialog shows them decoded (a byte 0xFF as U+FFFD), and what it
// gives back must still reach the file the user meant, or be refused.
TEST_F(OpenSaveTest, SaveKeepsTheBytesOfANameThatIsNotText) {
  // All paths here are byte strings built from the encoded folder, so names that are not text keep
  // their bytes. shown() gives the decoded form that the dialog displays and returns.
  const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
  const std::string oddName = "\xff\x1b[31mx.jam";
  const std::string oddFolder = folder + "\xfe" + "dir/";
  ASSERT_EQ(::mkdir(oddFolder.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((folder + "plain").c_str(), 0755), 0);
  auto shown = [](const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); };
  struct Case {
    const char* name;
    std::string document;  // the file opened and changed
    std::string dialogFolder;  // where the dialog starts (the last JAM folder)
    // What the dialog gives back: the folder and name as it shows them, or as typed.
    QString answer;
    std::string written;  // the file that must hold the change; empty: refused
  };
  // In the first four cases the dialog's answer can be mapped back to exactly the bytes meant, so
  // the change must land in that file. In the last two the typed text holds characters that stand
  // for no byte sequence, so the save must be refused with nothing written.
  const Case cases[] = {
      {"the proposed name in its own folder", folder + oddName, folder, shown(folder + oddName), folder + oddName},
      {"the proposed name in another folder", folder + oddName, folder + "plain/", shown(folder + "plain/" + oddName),
       folder + "plain/" + oddName},
      {"a plain name in a folder that is not text", folder + "a.jam", oddFolder, shown(oddFolder) + "b.jam",
       oddFolder + "b.jam"},
      {"the proposed name in a folder that is not text", oddFolder + oddName, oddFolder, shown(oddFolder + oddName),
       oddFolder + oddName},
      {"a typed name holding U+FFFD", folder + oddName, folder, shown(folder) + QString(QChar(0xFFFD)) + "y.jam", ""},
      {"a typed name holding half a surrogate pair", folder + "a.jam", folder,
       shown(folder) + QString(QChar(0xD800)) + "z.jam", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      samples::CollectingReporter reporter;
      THWJAM jam(reporter);
      samples::makeEmpty(jam, 1, 16);
      ASSERT_TRUE(jam.SaveToFile(c.document));
    }
    // Taken before the document is opened, so any stray file written by the save shows up in the
    // comparison.
    const auto before = allFiles(dir);
    window->OpenDocument(c.document);
    ASSERT_TRUE(doc().JAMLoaded());
    // Raising the canvas height to 24 gives a change that reading the file back can detect.
    host.inputAnswers.push_back("24");
    window->ChangeCanvasHeight1Click();
    ASSERT_EQ(doc().jam()->CanvasHeight, 24);
    state.LastJAMDir = c.dialogFolder;
    host.messages.clear();
    host.fileDialogs.clear();
    host.fileAnswers.push_back(c.answer);

    const bool saved = window->Save1Click();

    ASSERT_EQ(host.fileDialogs.size(), 1u);
    // Whatever folder the dialog starts in, it proposes the current document's own file name,
    // decoded for display.
    EXPECT_EQ(host.fileDialogs[0].fileName, shown(fileNamePart(c.document)));
    if (c.written.empty()) {
      EXPECT_FALSE(saved);
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
      EXPECT_TRUE(host.messages[0].text.startsWith("Error: The name \"" + c.answer + "\" cannot be written"));
      EXPECT_EQ(allFiles(dir), before);  // nothing written anywhere
      EXPECT_TRUE(doc().Modified());
      EXPECT_TRUE(window->windowTitle().endsWith("]*"));
    } else {
      EXPECT_TRUE(saved);
      EXPECT_TRUE(host.messages.empty());
      samples::CollectingReporter reporter;
      THWJAM written(reporter);
      ASSERT_TRUE(written.LoadFromFile(c.written));
      EXPECT_EQ(written.CanvasHeight, 24);
      EXPECT_FALSE(doc().Modified());
      EXPECT_FALSE(window->windowTitle().endsWith("*"));
      // No file under the name as shown.
      auto after = allFiles(dir), expected = before;
      after.erase(c.written);
      expected.erase(c.written);
      EXPECT_EQ(after, expected);
    }
    // Clean up for the next case.
    window->OpenDocument(first);
    if (!c.written.empty() && c.written != c.document) ::unlink(c.written.c_str());
  }
}

}  // namespace
}  // namespace quarvel::testing
