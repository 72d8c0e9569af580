// Helpers shared by the main-window tests: documents saved into a temporary folder, and a main
// window over a scripted host.
#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/document_commands.h"
#include "document/jam_document.h"
#include "editor/Quarvel2Global.h"
#include "editor/Quarvel2Main.h"
#include "support/scripted_host.h"
#include "support/wait.h"
#include "tools/sample_documents.h"

namespace quarvel::testing {

// Writes a document made by fill into dir/name and returns the full path.
inline QString saveDocument(const QTemporaryDir& dir, const QString& name, const std::function<void(THWJAM&)>& fill) {
  samples::CollectingReporter reporter;
  THWJAM jam(reporter);
  fill(jam);
  const QString path = dir.filePath(name);
  if (!jam.SaveToFile(path.toStdString())) throw std::runtime_error("cannot write test document");
  return path;
}

// A document with the given textures (left, top, width, height, id) on a canvas of height rows.
struct TextureSpec {
  int left, top, width, height, id;
};
inline std::function<void(THWJAM&)> withTextures(int height, std::vector<TextureSpec> textures, Color fill = 0x404040) {
  return [=](THWJAM& jam) {
    samples::makeEmpty(jam, static_cast<int>(textures.size()), height);
    jam.Canvas->fill(fill);
    for (std::size_t i = 0; i < textures.size(); ++i) {
      const TextureSpec& t = textures[i];
      THWJAM_HEADER& h = jam.Headers[i];
      h.Offset = THWJAM_HEADER::offsetOf(t.left, t.top);
      h.Width = static_cast<std::uint16_t>(t.width);
      h.Height = static_cast<std::uint16_t>(t.height);
      h.TextureID = static_cast<std::uint16_t>(t.id);
    }
  };
}

// Makes the window's document changed, with an edit that keeps every byte: texture 0's header
// set to itself, as a properties dialog confirmed without a change does.
inline void changeWithoutChangingBytes(TFQuarvel2& window) {
  JamDocument& d = window.document();
  const THWJAM_HEADER same = d.jam()->Headers.at(0);
  d.push(std::make_unique<HeaderCommand>(QStringLiteral("Texture properties"), 0, same, same));
}

// Shows the main window and lets it draw itself and then do its first show's work (the
// command-line file, the settings store's warnings); false if that never came.
inline bool showUntilFirstShowDone(TFQuarvel2& window) {
  window.show();
  return waitUntil([&] { return window.firstShowDone(); });
}

// A main window over a scripted host, without registry or shell.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  void TearDown() override {
    window.reset();
    EXPECT_EQ(host.unusedAnswers(), "");
  }

  TFQuarvel2& make(const std::vector<std::string>& arguments = {}) {
    window = std::make_unique<TFQuarvel2>(state, host, arguments, nullptr);
    return *window;
  }
  TFQuarvel2& make(const QStringList& arguments) {
    std::vector<std::string> paths;
    for (const QString& a : arguments) paths.push_back(QFile::encodeName(a).toStdString());
    return make(paths);
  }

  // The window's document.
  JamDocument& doc() { return window->document(); }

  QString save(const QString& name, const std::function<void(THWJAM&)>& fill) {
    return saveDocument(dir, name, fill);
  }

  QTemporaryDir dir;
  Quarvel2Global state;
  ScriptedHost host;
  std::unique_ptr<TFQuarvel2> window;
};

}  // namespace quarvel::testing
