// Textures out for editing in another program: the watched files, saved the ways programs save,
// the table's changes moving the watches along, and the launching of the program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/external_edits.h"
#include "editor/external_launcher.h"
#include "ui/file_name_text.h"
#include "support/wait.h"

namespace quarvel {
namespace {

using testing::waitUntil;

// Records what would have been started, or fails when told to.
class RecordingLauncher : public ExternalLauncher {
 public:
  std::optional<QString> open(const QString& file, const std::string& command) override {
    opened.emplace_back(file, command);
    return failure;
  }
  std::vector<std::pair<QString, std::string>> opened;
  std::optional<QString> failure;
};

void writeFile(const QString& file, const QByteArray& content) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(content), content.size());
}

QByteArray readFile(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

auto writing(QByteArray content) {
  return [content](const std::string& path) {
    QFile f(fromPath(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) throw std::runtime_error("cannot write");
  };
}

// How programs save: over the old bytes; a new file renamed over the old one; the old one
// deleted and a new one made.
enum class SaveStyle { InPlace, RenameOver, DeleteAndCreate };

void save(SaveStyle style, const QString& file, const QByteArray& content) {
  switch (style) {
    case SaveStyle::InPlace:
      writeFile(file, content);
      break;
    case SaveStyle::RenameOver: {
      const QString temporary = file + QStringLiteral(".part");
      writeFile(temporary, content);
      ASSERT_EQ(std::rename(toPath(temporary).c_str(), toPath(file).c_str()), 0);
      break;
    }
    case SaveStyle::DeleteAndCreate:
      ASSERT_TRUE(QFile::remove(file));
      QCoreApplication::processEvents();
      writeFile(file, content);
      break;
  }
}

class ExternalEditsTest : public ::testing::Test {
 protected:
  ExternalEditsTest() { edits->setSettleTime(20); }

  // Starts texture out with its file holding content.
  QString startOut(int texture, const QString& name, const QByteArray& content = "first") {
    const auto failure = edits->start(texture, name, writing(content), "paint");
    EXPECT_FALSE(failure) << failure->toStdString();
    return edits->fileOf(texture);
  }

  // The reports, waiting until there are count of them.
  QList<QList<QVariant>> reports(qsizetype count) {
    EXPECT_TRUE(waitUntil([&] { return spy.count() >= count; })) << "saw " << spy.count() << " reports";
    return spy;
  }

  RecordingLauncher launcher;
  std::unique_ptr<ExternalEdits> edits = std::make_unique<ExternalEdits>(launcher);
  QSignalSpy spy{edits.get(), &ExternalEdits::fileSaved};
};

TEST_F(ExternalEditsTest, StartWritesAPrivateFileAndOpensIt) {
  const QString file = startOut(3, QStringLiteral("1791_64x32"), "pixels");
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("1791_64x32.png"));
  EXPECT_EQ(readFile(file), QByteArray("pixels"));
  EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(edits->folder()).absoluteFilePath());
  EXPECT_EQ(QFileInfo(edits->folder()).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFileDevice::Permissions());
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(launcher.opened[0], std::make_pair(file, std::string("paint")));
  EXPECT_EQ(edits->textures(), std::vector<int>{3});

  // Another texture of the same name gets a file of its own.
  const QString second = startOut(5, QStringLiteral("1791_64x32"));
  EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("1791_64x32-2.png"));

  // The same texture again: the same file, written anew and opened again.
  const auto again = edits->start(3, QStringLiteral("other"), writing("newer"), "paint");
  EXPECT_FALSE(again);
  EXPECT_EQ(edits->fileOf(3), file);
  EXPECT_EQ(readFile(file), QByteArray("newer"));
  EXPECT_EQ(launcher.opened.size(), 3u);
  EXPECT_EQ(edits->textures(), (std::vector<int>{3, 5}));

  // The folder and its files go with the object.
  const QString folder = edits->folder();
  edits.reset();
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ExternalEditsTest, EverySaveIsReportedWhicheverWayTheProgramSaves) {
  for (const SaveStyle style : {SaveStyle::InPlace, SaveStyle::RenameOver, SaveStyle::DeleteAndCreate}) {
    SCOPED_TRACE(static_cast<int>(style));
    spy.clear();
    const int texture = static_cast<int>(style);
    const QString file = startOut(texture, QStringLiteral("t%1").arg(texture));
    // Saves in a row, each followed by one in place: a watch left on the replaced file would
    // miss the changes of the new one (the folder's watch sees no writes into its files).
    for (int n = 1; n <= 4; ++n) {
      const QByteArray content = QByteArray("save ") + QByteArray::number(n);
      save(n % 2 ? style : SaveStyle::InPlace, file, content);
      const auto seen = reports(n);
      ASSERT_EQ(seen.size(), n);
      EXPECT_EQ(seen.last().at(0).toInt(), texture);
      EXPECT_EQ(seen.last().at(1).toString(), file);
      EXPECT_EQ(readFile(file), content);
    }
  }
}

TEST_F(ExternalEditsTest, OnlyNewContentCounts) {
  const QString file = startOut(0, QStringLiteral("t"), "as written");
  // The editor's own writing is not a save, nor is a save of the same bytes.
  writeFile(file, "as written");
  QTest::qWait(200);
  EXPECT_EQ(spy.count(), 0);
  writeFile(file, "changed");
  ASSERT_EQ(reports(1).size(), 1);
  writeFile(file, "changed");
  QTest::qWait(200);
  EXPECT_EQ(spy.count(), 1);

  // Writing it out again makes its content the known one.
  ASSERT_FALSE(edits->start(0, QStringLiteral("t"), writing("rewritten"), "paint"));
  writeFile(file, "rewritten");
  writeFile(file, "painted");
  const auto seen = reports(2);
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(readFile(file), QByteArray("painted"));
}

TEST_F(ExternalEditsTest, WatchesFollowTheTable) {
  const QString one = startOut(1, QStringLiteral("one"));
  const QString four = startOut(4, QStringLiteral("four"));
  const QString seven = startOut(7, QStringLiteral("seven"));

  edits->textureRemoved(4);  // its watch ends; seven becomes six
  EXPECT_EQ(edits->textures(), (std::vector<int>{1, 6}));
  edits->textureInserted(0);  // all move up
  EXPECT_EQ(edits->textures(), (std::vector<int>{2, 7}));
  edits->textureInserted(7);
  EXPECT_EQ(edits->textures(), (std::vector<int>{2, 8}));
  EXPECT_EQ(edits->fileOf(8), seven);

  // The ended watch's file stays but is not reported; the others report their new indexes.
  EXPECT_TRUE(QFileInfo::exists(four));
  save(SaveStyle::RenameOver, four, "ignored");
  save(SaveStyle::RenameOver, seven, "seven saved");
  save(SaveStyle::InPlace, one, "one saved");
  const auto seen = reports(2);
  QTest::qWait(200);
  ASSERT_EQ(spy.count(), 2);
  std::vector<std::pair<int, QString>> got;
  for (const auto& report : spy) got.emplace_back(report.at(0).toInt(), report.at(1).toString());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<int, QString>>{{2, one}, {8, seven}}));

  edits->endAll();
  EXPECT_TRUE(edits->textures().empty());
  save(SaveStyle::InPlace, one, "after the end");
  QTest::qWait(200);
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(ExternalEditsTest, FailuresLeaveNothingOut) {
  launcher.failure = QStringLiteral("no such program");
  const auto failure = edits->start(2, QStringLiteral("t"), writing("x"), "paint");
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, QStringLiteral("no such program"));
  EXPECT_FALSE(edits->isOut(2));

  launcher.failure.reset();
  const auto unwritten =
      edits->start(2, QStringLiteral("t"), [](const std::string&) { throw std::runtime_error("disk full"); }, "paint");
  ASSERT_TRUE(unwritten);
  EXPECT_EQ(*unwritten, QStringLiteral("disk full"));
  EXPECT_FALSE(edits->isOut(2));
  EXPECT_EQ(launcher.opened.size(), 1u);  // only the first got as far as the program
}

// The real launcher: the settings' command, started without a shell, the file as one argument.
TEST(ExternalLauncherTest, CommandGetsTheFileAsItsLastArgument) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath(QStringLiteral("source picture.png"));
  writeFile(source, "copied");
  // A name a shell would split, expand and run.
  const QString target = dir.filePath(QStringLiteral("a b;$(touch x)'\"*.png"));
  ExternalLauncher launcher;
  const std::string command = "/bin/cp \"" + toPath(source) + "\"";
  const auto failure = launcher.open(target, command);
  ASSERT_FALSE(failure) << failure->toStdString();
  EXPECT_TRUE(waitUntil([&] { return readFile(target) == "copied"; }));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);

  const auto missing = launcher.open(target, "/no/such/paint-program --new");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->isEmpty());
}

}  // namespace
}  // namespace quarvel
