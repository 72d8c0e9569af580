// The editor's pictures: tool bar buttons, tree nodes and the application icon, drawn as SVG
// so they stay crisp at any screen density.
#pragma once

#include <QIcon>
#include <QImage>
#include <vector>

namespace quarvel {

// A tool bar picture by its file name without extension (":/icons/<name>.svg").
QIcon toolbarIcon(const char* name);

// The tree's pictures by index: 2 document page, 3 stack of pictures, 4 framed picture,
// 6 position, 7 size, 9 flags; the other indices are empty.
std::vector<QIcon> treeImages();

QIcon appIcon();

// The application icon as a 64 x 64 picture of 24 bits per pixel on a magenta (0xFF00FF)
// background, the colour that stands for transparent. Edge pixels are either the icon's own
// colour or magenta, never a blend of both.
QImage applicationPicture();
constexpr QRgb kPictureTransparent = 0xFFFF00FF;

}  // namespace quarvel
