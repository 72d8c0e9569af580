// The texture tree's item model: the fixed node layout, and changes that report exactly the
// rows they touch while leaving the model as a fresh one over the changed document.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QStringList>

#include "editor/texture_tree_model.h"
#include "jam/document_edits.h"
#include "support/gui_fixtures.h"
#include "tools/sample_documents.h"

using namespace quarvel;
using namespace quarvel::testing;

namespace {

using Kind = TextureTreeModel::NodeKind;

class TreeModelTest : public ::testing::Test {
 protected:
  void make(int height, const std::vector<TextureSpec>& textures) { withTextures(height, textures)(jam); }

  // Every node's text, level, tag and picture in display order, walked through the model's own
  // parent and child links.
  static QStringList walk(const QAbstractItemModel& model) {
    QStringList out;
    std::function<void(const QModelIndex&, int)> visit = [&](const QModelIndex& parent, int depth) {
      for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex n = model.index(r, 0, parent);
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(n.data().toString())
                   .arg(depth)
                   .arg(n.data(TextureTreeModel::kTagRole).toInt())
                   .arg(n.data(TextureTreeModel::kPictureRole).toInt());
        visit(n, depth + 1);
      }
    };
    visit({}, 0);
    return out;
  }

  // A model built afresh over the document as it is now.
  QStringList fresh() const {
    TextureTreeModel model;
    model.showDocument(QStringLiteral("track.jam"), &jam);
    return walk(model);
  }

  samples::CollectingReporter reporter;
  THWJAM jam{reporter};
};

TEST_F(TreeModelTest, ThreeTexturesGiveTheFixedLayout) {
  make(64, {{0, 0, 16, 16, 7}, {16, 0, 32, 8, 1791}, {300, 2, 1, 2, 0}});
  jam.Headers[2].Flags = 0xFFFF;
  TextureTreeModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.showDocument(QStringLiteral("track.jam"), &jam);
  ASSERT_EQ(model.nodeCount(), 21);
  const struct {
    int index;
    const char* text;
    int level, tag, picture;
    Kind kind;
    int texture;
  } nodes[] = {
      {0, "track.jam", 0, 0, 2, Kind::Root, -1},
      {1, "Num textures: 3", 1, 0, 3, Kind::Count, -1},
      {2, "Texture ID: 7", 2, 1, 4, Kind::Texture, 0},
      {3, "Left: 0", 3, 1, 6, Kind::Value, 0},
      {8, "Texture ID: 1791", 2, 1, 4, Kind::Texture, 1},
      {9, "Left: 16", 3, 1, 6, Kind::Value, 1},
      {11, "Width: 32", 3, 1, 7, Kind::Value, 1},
      {12, "Height: 8", 3, 1, 7, Kind::Value, 1},
      {14, "Texture ID: 0", 2, 1, 4, Kind::Texture, 2},
      // A left beyond the row shows as the offset gives it: the next row, left 44.
      {15, "Left: 44", 3, 1, 6, Kind::Value, 2},
      {16, "Top: 3", 3, 1, 6, Kind::Value, 2},
      {19, "Flags: 65535", 3, 0, 9, Kind::Value, 2},
      {20, "Canvas height: 64", 1, 1, 7, Kind::CanvasHeight, -1},
  };
  for (const auto& n : nodes) {
    SCOPED_TRACE(n.index);
    const QModelIndex node = model.nodeAt(n.index);
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(node.data().toString(), n.text);
    EXPECT_EQ(TextureTreeModel::level(node), n.level);
    EXPECT_EQ(TextureTreeModel::tag(node), n.tag);
    EXPECT_EQ(node.data(TextureTreeModel::kTagRole).toInt(), n.tag);
    EXPECT_EQ(node.data(TextureTreeModel::kPictureRole).toInt(), n.picture);
    EXPECT_EQ(TextureTreeModel::kind(node), n.kind);
    EXPECT_EQ(TextureTreeModel::textureOf(node), n.texture);
  }
  // Absolute indices and the parent links agree for every node.
  for (int i = 0; i < model.nodeCount(); ++i) {
    const QModelIndex node = model.nodeAt(i);
    EXPECT_EQ(model.absoluteIndex(node), i);
    const int level = TextureTreeModel::level(node);
    int depth = 0;
    for (QModelIndex p = node.parent(); p.isValid(); p = p.parent()) ++depth;
    EXPECT_EQ(depth, level) << i;
  }
  // The walk in display order is the absolute order.
  const QStringList walked = walk(model);
  ASSERT_EQ(walked.size(), 21);
  for (int i = 0; i < 21; ++i) EXPECT_TRUE(walked[i].startsWith(model.nodeAt(i).data().toString() + "|")) << i;
}

TEST_F(TreeModelTest, NoDocumentNoTexturesAndNothingShown) {
  TextureTreeModel model;
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.nodeCount(), 0);
  make(48, {});
  model.showDocument(QStringLiteral("none.jam"), &jam);
  EXPECT_EQ(walk(model), QStringList({"none.jam|0|0|2", "Num textures: 0|1|0|3", "Canvas height: 48|1|1|7"}));
  EXPECT_EQ(model.nodeAt(2), model.canvasHeightNode());
  EXPECT_FALSE(model.nodeAt(3).isValid());
  model.showDocument({}, nullptr);
  EXPECT_EQ(model.rowCount(), 0);
}

// What a view of the model is told during one change.
struct Notes {
  explicit Notes(TextureTreeModel& model)
      : inserted(&model, &QAbstractItemModel::rowsInserted),
        removed(&model, &QAbstractItemModel::rowsRemoved),
        changed(&model, &QAbstractItemModel::dataChanged),
        reset(&model, &QAbstractItemModel::modelReset),
        layout(&model, &QAbstractItemModel::layoutChanged) {}
  // The absolute indices of the nodes reported changed, each range as first-last.
  QStringList changedNodes(const TextureTreeModel& model) const {
    QStringList out;
    for (const QList<QVariant>& c : changed)
      out << QStringLiteral("%1-%2")
                 .arg(model.absoluteIndex(c[0].toModelIndex()))
                 .arg(model.absoluteIndex(c[1].toModelIndex()));
    return out;
  }
  QSignalSpy inserted, removed, changed, reset, layout;
};

TEST_F(TreeModelTest, ChangesReportTheirRowsAndLeaveWhatARebuildShows) {
  // The document changes before the model hears of it, so the model is compared with a fresh one
  // after each change rather than checked while it reports.
  TextureTreeModel model;
  make(64, {{0, 0, 16, 16, 10}, {16, 0, 16, 16, 11}, {32, 0, 16, 16, 12}, {48, 0, 16, 16, 13}});
  model.showDocument(QStringLiteral("track.jam"), &jam);

  const struct Case {
    const char* name;
    std::function<void()> change;  // the document first, then the model
    int insertedRow, removedRow;   // -1: none
    QStringList changedNodes;      // absolute indices after the change
  } cases[] = {
      {"delete texture 1",
       [&] {
         deleteTexture(jam, 1);
         model.textureRemoved(1);
       },
       -1, 1, {"1-1"}},
      {"append a texture",
       [&] {
         THWJAM_HEADER h = kNewTextureTemplate;
         h.TextureID = 99;
         appendTexture(jam, h);
         model.textureInserted(3);
       },
       3, -1, {"1-1"}},
      {"restore a deleted texture in the middle",
       [&] {
         DeletedTexture d = deleteTexture(jam, 0);
         model.textureRemoved(0);
         restoreTexture(jam, d);
         model.textureInserted(0);
       },
       0, 0, {"1-1", "1-1"}},
      {"a new header for texture 2",
       [&] {
         THWJAM_HEADER h = jam.Headers[2];
         h.TextureID = 1500;
         h.Width = 3;
         replaceHeader(jam, 2, h);
         model.textureChanged(2);
       },
       -1, -1, {"14-14", "15-19"}},
      {"the canvas height",
       [&] {
         resizeCanvas(jam, 32);
         model.setCanvasHeight(32);
       },
       -1, -1, {"26-26"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Notes notes(model);
    c.change();
    EXPECT_EQ(notes.reset.count(), 0);
    EXPECT_EQ(notes.layout.count(), 0);
    ASSERT_EQ(notes.inserted.count(), c.insertedRow < 0 ? 0 : 1);
    if (c.insertedRow >= 0) {
      EXPECT_EQ(notes.inserted[0][0].toModelIndex(), model.countNode());
      EXPECT_EQ(notes.inserted[0][1].toInt(), c.insertedRow);
      EXPECT_EQ(notes.inserted[0][2].toInt(), c.insertedRow);
    }
    ASSERT_EQ(notes.removed.count(), c.removedRow < 0 ? 0 : 1);
    if (c.removedRow >= 0) {
      EXPECT_EQ(notes.removed[0][0].toModelIndex(), model.countNode());
      EXPECT_EQ(notes.removed[0][1].toInt(), c.removedRow);
      EXPECT_EQ(notes.removed[0][2].toInt(), c.removedRow);
    }
    EXPECT_EQ(notes.changedNodes(model), c.changedNodes);
    EXPECT_EQ(walk(model), fresh());
  }
}

TEST_F(TreeModelTest, HeldValueNodesFollowTheirTexture) {
  make(64, {{0, 0, 16, 16, 10}, {16, 0, 16, 16, 11}, {32, 0, 16, 16, 12}, {48, 0, 16, 16, 13}});
  TextureTreeModel model;
  model.showDocument(QStringLiteral("track.jam"), &jam);
  // A view holds the Width node of texture 2 (ID 12), a Left node of texture 1 (ID 11) and the
  // Top node of texture 0 (ID 10).
  const QPersistentModelIndex width12 = model.valueNode(2, 2);
  const QPersistentModelIndex left11 = model.valueNode(1, 0);
  const QPersistentModelIndex top10 = model.valueNode(0, 1);
  const QPersistentModelIndex texture13 = model.textureNode(3);

  THWJAM_HEADER h = kNewTextureTemplate;
  h.TextureID = 50;
  jam.Headers.insert(jam.Headers.begin() + 1, h);
  ++jam.TextureCount;
  model.textureInserted(1);
  auto owner = [&](const QPersistentModelIndex& node) {
    return model.textureNode(TextureTreeModel::textureOf(node)).data().toString();
  };
  EXPECT_EQ(owner(width12), "Texture ID: 12");
  EXPECT_EQ(owner(left11), "Texture ID: 11");
  EXPECT_EQ(owner(top10), "Texture ID: 10");
  EXPECT_EQ(QModelIndex(width12).parent(), model.textureNode(3));
  EXPECT_EQ(width12.data().toString(), "Width: 16");

  deleteTexture(jam, 2);  // ID 11
  model.textureRemoved(2);
  EXPECT_FALSE(left11.isValid());
  EXPECT_EQ(owner(width12), "Texture ID: 12");
  EXPECT_EQ(width12.row(), 2);
  EXPECT_EQ(model.absoluteIndex(width12), 2 + 6 * 2 + 1 + 2);
  EXPECT_EQ(owner(top10), "Texture ID: 10");
  EXPECT_EQ(texture13.data().toString(), "Texture ID: 13");
  EXPECT_EQ(texture13.row(), 3);
}

TEST_F(TreeModelTest, ValuesEnteredByHandShowAsEnteredUntilTheTextureIsShownAnew) {
  make(64, {{0, 0, 16, 16, 10}, {16, 0, 16, 16, 11}, {32, 0, 16, 16, 12}});
  TextureTreeModel model;
  model.showDocument(QStringLiteral("track.jam"), &jam);
  // Left 300 of texture 1 runs on into the next row: the header says left 44, top 1.
  replaceHeader(jam, 1, withField(jam.Headers[1], HeaderField::Left, 300));
  model.valueEntered(1, HeaderField::Left, 300);
  replaceHeader(jam, 2, withField(jam.Headers[2], HeaderField::TextureID, 77));
  model.valueEntered(2, HeaderField::TextureID, 77);
  EXPECT_EQ(model.valueNode(1, 0).data().toString(), "Left: 300");
  EXPECT_EQ(model.valueNode(1, 1).data().toString(), "Top: 0");
  EXPECT_EQ(model.textureNode(2).data().toString(), "Texture ID: 77");

  // The entered value moves with its texture.
  THWJAM_HEADER h = kNewTextureTemplate;
  jam.Headers.insert(jam.Headers.begin(), h);
  ++jam.TextureCount;
  model.textureInserted(0);
  EXPECT_EQ(model.valueNode(2, 0).data().toString(), "Left: 300");
  EXPECT_EQ(model.valueNode(1, 0).data().toString(), "Left: 0");
  // Removing the texture before it keeps it; removing its own texture drops it.
  deleteTexture(jam, 0);
  model.textureRemoved(0);
  EXPECT_EQ(model.valueNode(1, 0).data().toString(), "Left: 300");
  deleteTexture(jam, 1);
  model.textureRemoved(1);
  EXPECT_EQ(model.textureNode(1).data().toString(), "Texture ID: 77");
  THWJAM_HEADER back = jam.Headers[0];
  jam.Headers.insert(jam.Headers.begin() + 1, back);
  ++jam.TextureCount;
  model.textureInserted(1);
  EXPECT_EQ(model.valueNode(1, 0).data().toString(), "Left: 0");
  // Shown anew, a texture shows its header.
  model.textureChanged(2);
  EXPECT_EQ(model.textureNode(2).data().toString(), "Texture ID: 77");
  replaceHeader(jam, 2, withField(jam.Headers[2], HeaderField::TextureID, 5));
  model.valueEntered(2, HeaderField::TextureID, 1000);
  EXPECT_EQ(model.textureNode(2).data().toString(), "Texture ID: 1000");
  model.textureChanged(2);
  EXPECT_EQ(model.textureNode(2).data().toString(), "Texture ID: 5");
}

}  // namespace
