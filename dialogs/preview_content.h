// What the open dialogs' preview pane shows for a selected file: the canvas and texture list of
// a hardware JAM file, or the picture and size of a bitmap or PNG image.
#pragma once

#include <QString>

namespace quarvel {

class ErrorReporter;
class THWJAMOpenPreviewDialogEx;

// Fills sender's pane for the file in sender.FileName, by its lower-case extension ext
// (".jam", ".bmp" or ".png"; anything else shows the no-preview state). With disableJamPreview
// set nothing is previewed and the pane is left as it is. A JAM file that does not load is
// reported through reporter by the loader itself; an error the loader raises propagates to
// the caller, leaving the pane's texts unchanged.
void previewFile(THWJAMOpenPreviewDialogEx& sender, const QString& ext, bool disableJamPreview,
                 ErrorReporter& reporter);

}  // namespace quarvel
