// make-desktop-files: writes what tells a Linux desktop about the installed editor.
//   make-desktop-files OUTDIR
// OUTDIR receives the MIME package (the very text the Register command writes, so an installed
// and a registered editor define the same type), the desktop entry and the AppStream metainfo.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/file_io.h"
#include "platform/file_registry.h"
#include "shell/desktop_integration.h"

namespace {

using quarvel::DesktopIntegration;

const std::string kAppId = QUARVEL_APP_ID;
const std::string kSummary = "Editor for hardware JAM texture sheets";

// Started by name, so it works at any installation prefix that is on PATH.
std::string desktopEntry() {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quarvel\n"
         "GenericName=Texture Sheet Editor\n"
         "Comment=" + kSummary + "\n"
         "Exec=quarvel %f\n"
         "TryExec=quarvel\n"
         "Icon=" + kAppId + "\n"
         "Terminal=false\n"
         "Categories=Graphics;2DGraphics;RasterGraphics;\n"
         "Keywords=JAM;texture;sheet;GP3;\n"
         "MimeType=" + DesktopIntegration::kMimeType + ";\n";
}

std::string metainfo() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<component type=\"desktop-application\">\n"
         "  <id>" + kAppId + "</id>\n"
         "  <metadata_license>CC0-1.0</metadata_license>\n"
         "  <project_license>MIT</project_license>\n"
         "  <name>Quarvel</name>\n"
         "  <summary>" + kSummary + "</summary>\n"
         "  <developer_name>The Quarvel developers</developer_name>\n"
         "  <description>\n"
         "    <p>\n"
         "      Quarvel edits hardware JAM files, the texture sheets of a racing game: one picture\n"
         "      256 pixels wide and a table of textures placed on it.\n"
         "    </p>\n"
         "    <ul>\n"
         "      <li>Shows the sheet zoomed, with a frame and the ID over every texture</li>\n"
         "      <li>Lists the textures in a tree; pick them there or on the picture</li>\n"
         "      <li>Edits IDs, positions, sizes and flags, adds and deletes textures and changes the\n"
         "        canvas height, with undo and redo of every change</li>\n"
         "      <li>Moves the canvas or single textures out to BMP or PNG files and back in</li>\n"
         "      <li>Replaces pure-black pixels, which the game shows as holes, by a dark grey</li>\n"
         "      <li>Saves safely: the old file stays as it was when a save fails</li>\n"
         "      <li>Comes with quarvel-cli, which lists, converts and re-saves sheets from a\n"
         "        terminal</li>\n"
         "    </ul>\n"
         "  </description>\n"
         "  <launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>\n"
         "  <provides>\n"
         "    <binary>quarvel</binary>\n"
         "    <binary>quarvel-cli</binary>\n"
         "    <mediatype>" + DesktopIntegration::kMimeType + "</mediatype>\n"
         "  </provides>\n"
         "  <categories>\n"
         "    <category>Graphics</category>\n"
         "  </categories>\n"
         "  <content_rating type=\"oars-1.1\"/>\n"
         "  <releases>\n"
         "    <release version=\"" QUARVEL_VERSION "\" date=\"" QUARVEL_RELEASE_DATE "\"/>\n"
         "  </releases>\n"
         "</component>\n";
}

void write(const std::string& path, const std::string& text) {
  quarvel::writeFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: make-desktop-files OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    quarvel::makeFolders(dir, 0755);
    // Named after the application, not like the package the Register command writes: installing
    // into ~/.local must not give Unregister an installed file to delete.
    write(dir + "/" + kAppId + ".xml", DesktopIntegration::mimePackageText());
    write(dir + "/" + kAppId + ".desktop", desktopEntry());
    write(dir + "/" + kAppId + ".metainfo.xml", metainfo());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-desktop-files: %s\n", e.what());
    return 1;
  }
  return 0;
}
