// Custom window messages by which skinned forms, caption-bar controls and skinned controls talk to
// each other (numbers only; the unit holds no code).
#pragma once

#include <cstdint>

// Posted by a skinned container to each child window control: re-capture the parent's background.
constexpr std::uint32_t CWM_CHECKPARENTBG = 3025;
// Repaint the non-client area (form) or redraw the layered window.
constexpr std::uint32_t MM_INVALIDATE = 3027;
// Rebuild the background bitmaps from the current colours or picture, then repaint everything.
constexpr std::uint32_t MM_RESETBACKGROUND = 3028;
// The theme changed: re-read it.
constexpr std::uint32_t MM_SKINRESCHANGED = 3029;
// WParam = a caption-bar control joining / leaving the form's caption bar.
constexpr std::uint32_t MM_ADDNCCTRL = 3030;
constexpr std::uint32_t MM_REMOVENCCTRL = 3031;
// WParam = a menu-like dialog created / destroyed over its owner form.
constexpr std::uint32_t MM_LIKEMENUADD = 3032;
constexpr std::uint32_t MM_LIKEMENUREMOVE = 3033;
// Posted by a skinned form to itself after being shown or restored: border, alpha, shadow.
constexpr std::uint32_t MM_SHOWINITBORDER = 3034;
// Posted by the caption-bar edit to its form after each paint.
constexpr std::uint32_t MM_NCEDITSYNC = 3035;
// Forwarded menu-loop notices (the original message's parameters).
constexpr std::uint32_t MM_MENUCLOSED = 52057;
constexpr std::uint32_t MM_ENTERMENULOOP = 52058;
constexpr std::uint32_t MM_EXITMENULOOP = 52059;
