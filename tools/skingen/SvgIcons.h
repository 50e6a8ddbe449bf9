// The default skin's SVG icon set: line icons on a 24 px grid in the skin's palette, two of them
// animated, stored in the data module's SVG list.
#pragma once

#include <vector>

namespace skinart {

struct TSvgIcon {
  const char* ResID;
  const char* Description;
  const char* Source;
};

const std::vector<TSvgIcon>& SvgIcons();

}  // namespace skinart
