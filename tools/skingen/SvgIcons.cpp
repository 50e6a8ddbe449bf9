// The default SVG icons. Lines 1.5 px wide with round caps and joins in the text colour
// (40, 48, 56); accents from the palette: accent (70, 196, 255), accent light (219, 242, 255),
// success (46, 170, 90), danger (232, 17, 35), warning (245, 166, 35).
#include "SvgIcons.h"

namespace skinart {

namespace {

#define KX_ICON_OPEN \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
#define KX_LINE "fill=\"none\" stroke=\"#283038\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\""

}  // namespace

const std::vector<TSvgIcon>& SvgIcons() {
  static const std::vector<TSvgIcon> icons = {
      {"KxSvg_home", "Home",
       KX_ICON_OPEN "<g " KX_LINE "><path d=\"M3.5 11.5 L12 4 L20.5 11.5\"/><path d=\"M6 9.5 V20 H18 V9.5\"/>"
                    "<path d=\"M10 20 V14.5 H14 V20\"/></g></svg>"},
      {"KxSvg_search", "Search",
       KX_ICON_OPEN "<g " KX_LINE "><circle cx=\"10.5\" cy=\"10.5\" r=\"6.5\"/><path d=\"M15.5 15.5 L20.5 20.5\"/></g></svg>"},
      {"KxSvg_settings", "Settings",
       KX_ICON_OPEN "<g " KX_LINE "><circle cx=\"12\" cy=\"12\" r=\"2.75\"/><circle cx=\"12\" cy=\"12\" r=\"6.5\"/></g>"
                    "<g stroke=\"#283038\" stroke-width=\"2.5\" stroke-linecap=\"round\">"
                    "<path d=\"M12 2.75 V4.5 M12 19.5 V21.25 M2.75 12 H4.5 M19.5 12 H21.25\"/>"
                    "<path d=\"M5.46 5.46 L6.7 6.7 M17.3 17.3 L18.54 18.54 M5.46 18.54 L6.7 17.3 M17.3 6.7 L18.54 5.46\"/>"
                    "</g></svg>"},
      {"KxSvg_folder", "Folder",
       KX_ICON_OPEN "<path " KX_LINE
                    " d=\"M3 6.5 A1.5 1.5 0 0 1 4.5 5 H9.5 L11.5 7.5 H19.5 A1.5 1.5 0 0 1 21 9 V17.5 A1.5 1.5 0 0 1 19.5 19"
                    " H4.5 A1.5 1.5 0 0 1 3 17.5 Z\"/><path " KX_LINE " d=\"M3 10.5 H21\"/></svg>"},
      {"KxSvg_file", "File",
       KX_ICON_OPEN "<g " KX_LINE "><path d=\"M6 3 H14 L19 8 V21 H6 Z\"/><path d=\"M14 3 V8 H19\"/>"
                    "<path d=\"M9 13 H16 M9 16.5 H16\"/></g></svg>"},
      {"KxSvg_user", "User",
       KX_ICON_OPEN "<g " KX_LINE "><circle cx=\"12\" cy=\"8\" r=\"4\"/>"
                    "<path d=\"M4.5 20.5 C5.5 16 8.5 14 12 14 C15.5 14 18.5 16 19.5 20.5\"/></g></svg>"},
      {"KxSvg_mail", "Mail",
       KX_ICON_OPEN "<g " KX_LINE "><rect x=\"3\" y=\"5.5\" width=\"18\" height=\"13\" rx=\"2\"/>"
                    "<path d=\"M3.5 7 L12 13 L20.5 7\"/></g></svg>"},
      {"KxSvg_bell", "Notifications",
       KX_ICON_OPEN "<g " KX_LINE "><path d=\"M6 16.5 V11 A6 6 0 0 1 18 11 V16.5 L19.5 18 H4.5 Z\"/>"
                    "<path d=\"M10 21 H14\"/></g></svg>"},
      {"KxSvg_star", "Favourite",
       KX_ICON_OPEN "<path fill=\"#f5a623\" stroke=\"#f5a623\" stroke-width=\"1.5\" stroke-linejoin=\"round\""
                    " d=\"M12 3 L14.6 8.6 L20.6 9.3 L16.1 13.4 L17.3 19.4 L12 16.4 L6.7 19.4 L7.9 13.4 L3.4 9.3 L9.4 8.6 Z\"/>"
                    "</svg>"},
      {"KxSvg_heart", "Like",
       KX_ICON_OPEN "<path fill=\"#e81123\" d=\"M12 20.5 C7 16.6 3 13.4 3 9.2 C3 6.3 5.2 4 8 4 C9.7 4 11.2 4.9 12 6.3"
                    " C12.8 4.9 14.3 4 16 4 C18.8 4 21 6.3 21 9.2 C21 13.4 17 16.6 12 20.5 Z\"/></svg>"},
      {"KxSvg_trash", "Delete",
       KX_ICON_OPEN "<g " KX_LINE "><path d=\"M4 6.5 H20\"/><path d=\"M9.5 6.5 V4 H14.5 V6.5\"/>"
                    "<path d=\"M6 6.5 L7 20 H17 L18 6.5\"/><path d=\"M10 10.5 V16.5 M14 10.5 V16.5\"/></g></svg>"},
      {"KxSvg_plus", "Add",
       KX_ICON_OPEN "<path " KX_LINE " d=\"M12 5 V19 M5 12 H19\"/></svg>"},
      {"KxSvg_check", "Done",
       KX_ICON_OPEN "<circle cx=\"12\" cy=\"12\" r=\"9\" fill=\"#2eaa5a\"/>"
                    "<path fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2\" stroke-linecap=\"round\""
                    " stroke-linejoin=\"round\" d=\"M7.5 12.5 L10.5 15.5 L16.5 9\"/></svg>"},
      {"KxSvg_close", "Close",
       KX_ICON_OPEN "<path " KX_LINE " d=\"M6.5 6.5 L17.5 17.5 M17.5 6.5 L6.5 17.5\"/></svg>"},
      {"KxSvg_spinner", "Busy (animated)",
       KX_ICON_OPEN "<circle cx=\"12\" cy=\"12\" r=\"8.5\" fill=\"none\" stroke=\"#dbf2ff\" stroke-width=\"2.5\"/>"
                    "<path fill=\"none\" stroke=\"#46c4ff\" stroke-width=\"2.5\" stroke-linecap=\"round\""
                    " d=\"M12 3.5 A8.5 8.5 0 0 1 20.5 12\">"
                    "<animateTransform attributeName=\"transform\" type=\"rotate\" from=\"0 12 12\" to=\"360 12 12\""
                    " dur=\"1s\" repeatCount=\"indefinite\"/></path></svg>"},
      {"KxSvg_pulse", "Live (animated)",
       KX_ICON_OPEN "<circle cx=\"12\" cy=\"12\" r=\"4\" fill=\"#46c4ff\">"
                    "<animate attributeName=\"r\" values=\"4;10\" dur=\"1.5s\" repeatCount=\"indefinite\"/>"
                    "<animate attributeName=\"opacity\" values=\"0.8;0\" dur=\"1.5s\" repeatCount=\"indefinite\"/>"
                    "</circle><circle cx=\"12\" cy=\"12\" r=\"4\" fill=\"#46c4ff\"/></svg>"},
  };
  return icons;
}

}  // namespace skinart
