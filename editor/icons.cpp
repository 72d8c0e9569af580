#include "editor/icons.h"

// The pictures are compiled into the static GUI library; this reference keeps them linked.
static void initIconResources() { Q_INIT_RESOURCE(resources); }

namespace quarvel {

QIcon toolbarIcon(const char* name) {
  static const bool initialised = (initIconResources(), true);
  (void)initialised;
  return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

std::vector<QIcon> treeImages() {
  std::vector<QIcon> images(13);
  images[2] = toolbarIcon("tree_document");
  images[3] = toolbarIcon("tree_stack");
  images[4] = toolbarIcon("tree_texture");
  images[6] = toolbarIcon("tree_position");
  images[7] = toolbarIcon("tree_size");
  images[9] = toolbarIcon("tree_flags");
  return images;
}

QIcon appIcon() { return toolbarIcon("quarvel"); }

}  // namespace quarvel
