/*
 * These handlers turn the find bar's signals into selections, a match count and a tree filter.
 * Editing the query recomputes the count and filter, then selects the first match from the top of
 * the table. Next and previous search from the current selection. update() counts the matches for
 * the bar's text and applies the filter only while the bar is open, filtering and holding a valid
 * query; filtered_ records that a filter was set, so the null that clears it is sent once.
 */
#include "editor/texture_finder.h"

#include <QLineEdit>

#include "editor/find_bar.h"
#include "jam/texture_query.h"

namespace quarvel {

TextureFinder::TextureFinder(FindBar& bar, TextureFinderHost& host, QObject* parent)
    : QObject(parent), bar_(bar), host_(host) {
  connect(&bar_, &FindBar::queryEdited, this, &TextureFinder::edited);
  connect(&bar_, &FindBar::nextRequested, this, &TextureFinder::findNext);
  connect(&bar_, &FindBar::previousRequested, this, &TextureFinder::findPrevious);
  connect(&bar_, &FindBar::filterToggled, this, &TextureFinder::update);
  connect(&bar_, &FindBar::closed, this, &TextureFinder::update);
}

void TextureFinder::edited() {
  update();
  const THWJAM* jam = host_.findDocument();
  const auto query = bar_.query();
  if (!jam || !query) return;
  // From the top: the first texture that matches what is typed so far.
  const int found = nextMatch(*jam, *query, -1);
  if (found >= 0) host_.showFound(found);
}

void TextureFinder::step(bool backwards) {
  const THWJAM* jam = host_.findDocument();
  const auto query = bar_.query();
  if (!jam || !query) return;
  // The search starts from the host's current selection, so repeated steps walk through the
  // matches one by one.
  const int found = nextMatch(*jam, *query, host_.findSelection(), backwards);
  if (found >= 0) host_.showFound(found);
}

void TextureFinder::refresh() {
  // A hidden bar has already cleared its count and filter through the closed signal, so there is
  // nothing to follow.
  if (!bar_.isHidden()) update();
}

void TextureFinder::update() {
  const THWJAM* jam = host_.findDocument();
  const auto query = bar_.query();
  std::vector<bool> matching;
  int count = 0;
  if (jam && query) {
    matching.resize(jam->Headers.size());
    // There is one entry per header, and it is counted while being stored.
    for (std::size_t i = 0; i < matching.size(); ++i) count += (matching[i] = query->matches(jam->Headers[i])) ? 1 : 0;
  }
  if (bar_.isHidden() || bar_.EFind->text().trimmed().isEmpty())
    bar_.setState({});
  else if (!query)
    bar_.setState(QStringLiteral("Not an ID, range or flag"));
  else if (count == 0)
    bar_.setState(QStringLiteral("No match"));
  else
    bar_.setState(count == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(count));
  // The filter holds while the bar is open, switched on and holding a query.
  const bool filter = !bar_.isHidden() && bar_.filtering() && jam && query;
  if (filter) {
    host_.filterTree(&matching);
    filtered_ = true;
  } else if (filtered_) {
    host_.filterTree(nullptr);
    filtered_ = false;
  }
}

}  // namespace quarvel
