// What the find bar does: typing selects the first texture that matches, Enter and F3 go to the
// next match after the selected texture, Shift+F3 to the one before it (round the end of the
// table), each shown on the picture; the filter hides the tree's textures that do not match.
// The bar says how many match. Nothing here changes the document.
#pragma once

#include <QObject>
#include <vector>

#include "jam/hwjam.h"

namespace quarvel {

class FindBar;

// What the finder needs of the window around it.
class TextureFinderHost {
 public:
  virtual ~TextureFinderHost() = default;
  // The open sheet, or null.
  virtual const THWJAM* findDocument() const = 0;
  virtual int findSelection() const = 0;
  // Selects texture index, shows it in the tree and scrolls the picture to it with a flash.
  virtual void showFound(int index) = 0;
  // Shows in the tree only the textures whose entry is true; null shows them all.
  virtual void filterTree(const std::vector<bool>* shown) = 0;
};

class TextureFinder : public QObject {
  Q_OBJECT
 public:
  TextureFinder(FindBar& bar, TextureFinderHost& host, QObject* parent = nullptr);

  void findNext() { step(false); }
  void findPrevious() { step(true); }
  // The document changed (another one, textures added, removed or edited): the count and the
  // filter follow it.
  void refresh();

 private:
  void edited();
  void step(bool backwards);
  // The count beside the field and the tree's filter, for the query as it stands.
  void update();

  FindBar& bar_;
  TextureFinderHost& host_;
  bool filtered_ = false;  // the tree shows only some textures
};

}  // namespace quarvel
