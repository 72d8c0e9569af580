// What the open dialogs' preview pane shows for a selected file: the canvas and texture list of
// a hardware JAM file, or the picture and size of a bitmap or PNG image.
#pragma once

#include <QString>

namespace quarvel {

class THWJAMOpenPreviewDialogEx;

// Fills sender's pane for the file in sender.FileName, by its lower-case extension ext
// (".jam", ".bmp" or ".png"; anything else shows the no-preview state). With disableJamPreview
// set nothing is previewed and the pane is left as it is. A preview never asks or interrupts:
// a file that cannot be shown leaves "No preview" and the reason in the info panel, and
// what the loader says of a file it still loads (a truncated stream) follows the memo's lines.
// Nothing escapes to the caller.
void previewFile(THWJAMOpenPreviewDialogEx& sender, const QString& ext, bool disableJamPreview);

}  // namespace quarvel
