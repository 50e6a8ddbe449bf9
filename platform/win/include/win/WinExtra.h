// The window system's extras, included at the end of win/Windows.h: system settings and monitors,
// fonts and text, native menus, the registry, the notification area and file drops.
#pragma once

#include "win/System.h"
#include "win/TextDraw.h"
#if __has_include("win/Menus.h")
#include "win/Menus.h"
#endif
#if __has_include("win/Registry.h")
#include "win/Registry.h"
#endif
#if __has_include("win/Shell.h")
#include "win/Shell.h"
#endif
#if __has_include("win/DragDrop.h")
#include "win/DragDrop.h"
#endif
