// A drop-down list of the sixteen standard colours, each shown as a colour sample followed by its
// name. Its value is a colour value (red in the low byte). A value that is not one of the sixteen
// leaves no entry selected and is kept until the user picks an entry.
#pragma once

#include <QComboBox>
#include <array>
#include <cstdint>

namespace quarvel {

struct StandardColor {
  const char* name;
  std::uint32_t value;  // 0x00BBGGRR
};

class ColorComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ColorComboBox(QWidget* parent = nullptr);

  // Black, Maroon, Green, Olive, Navy, Purple, Teal, Gray, Silver, Red, Lime, Yellow, Blue,
  // Fuchsia, Aqua, White: the order of the list.
  static const std::array<StandardColor, 16>& standardColors();

  std::uint32_t ColorValue() const { return value_; }
  void setColorValue(std::uint32_t value);

 private:
  std::uint32_t value_ = 0;
};

}  // namespace quarvel
