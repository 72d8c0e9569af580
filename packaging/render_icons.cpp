// render-icons: renders the application icon at the pixel sizes of the hicolor theme.
//   render-icons SVG OUTDIR NAME SIZE...
// Writes OUTDIR/<SIZE>x<SIZE>/apps/NAME.png for every size.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "Usage: render-icons SVG OUTDIR NAME SIZE...\n");
    return 2;
  }
  // The program stops here, before any folder is made, if the SVG cannot be read.
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "render-icons: cannot read the picture %s\n", argv[1]);
    return 1;
  }
  const QString outDir = QString::fromLocal8Bit(argv[2]);
  const QString name = QString::fromLocal8Bit(argv[3]);
  for (int i = 4; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    // A bad size stops the run with exit code 2, but the icons already written for earlier sizes
    // remain.
    if (!ok || size < 1 || size > 1024) {
      std::fprintf(stderr, "render-icons: not a size: %s\n", argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image is cleared to transparent so that whatever the SVG leaves undrawn comes out
    // transparent.
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      svg.render(&painter);
    }
    // Both %2 markers take the size, so 48 gives OUTDIR/48x48/apps.
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
    const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
    // The image is converted from premultiplied to plain ARGB32 before it is saved as PNG.
    if (!QDir().mkpath(dir) || !image.convertToFormat(QImage::Format_ARGB32).save(file, "PNG")) {
      std::fprintf(stderr, "render-icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
