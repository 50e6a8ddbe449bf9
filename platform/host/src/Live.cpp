// The live host: the desktop in one SDL window, real time, real input.
#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "host/Host.h"
#include "win/DragDrop.h"
#include "win/System.h"

namespace kxhost {

// Defined in Headless.cpp. Idle uses it to bound how long it waits for input.
std::uint64_t UntilNextTimer();  // Headless.cpp

// Holds the SDL objects and the state Present and PollEvents use to detect change between calls.
struct TLiveHost::TImpl {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  TBitmap32 Frame;
  // Starts at the largest value, so the first version read counts as new unless the desktop
  // reports exactly that value.
  std::uint64_t ShownVersion = ~std::uint64_t(0);
  std::uint64_t LastPresent = 0;
  bool CaretShown = false;
  bool Quit = false;
  std::vector<std::string> DropList;
  // The last text synced in either direction. Both directions compare against it, so text copied
  // one way is not copied straight back.
  std::string LastClipboard;
  // Starts at -1 so the first Present creates a cursor, unless CursorShapeId returns -1.
  int CursorShape = -1;
  bool Composing = false;     // the input method shows a composition
  TRect TextInputRect{};      // last caret given to the input method
  SDL_Cursor* Cursor = nullptr;
};

namespace {

// Letters, digits, F1 to F12 and keypad 1 to 9 are mapped by offset, so SDLK_c gives 'C' and
// SDLK_KP_3 gives VK_NUMPAD0 + 3. Every other key goes through the table. A result of 0 means
// unmapped, and PollEvents then sends no key event.
int VkFromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_APPLICATION: return VK_APPS;
    default: return 0;
  }
}

// Any button not listed, including the left one, is reported as Left.
kxwin::MouseButton ButtonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_RIGHT: return kxwin::MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return kxwin::MouseButton::Middle;
    case SDL_BUTTON_X1: return kxwin::MouseButton::X1;
    case SDL_BUTTON_X2: return kxwin::MouseButton::X2;
    default: return kxwin::MouseButton::Left;
  }
}

// Maps the ids from CursorShapeId to SDL system cursors. Two ids share the move-all cursor, and
// any unlisted id gets the arrow.
SDL_SystemCursor SdlCursorFor(int shape) {
  switch (shape) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: case 32640: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// Uses the steady clock, so wall-clock changes cannot stretch or cut short RunFor's deadline.
std::uint64_t MonoMs() {
  using namespace std::chrono;
  return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// On every SDL failure, the error is recorded in FError and construction stops with FOk still
// false. The destructor then frees only the SDL objects that exist and skips the desktop teardown.
TLiveHost::TLiveHost(const TDesktopOptions& options) : FImpl(std::make_unique<TImpl>()), FOptions(options) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    FError = SDL_GetError();
    return;
  }
  FImpl->Window = SDL_CreateWindow("Desktop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.Width,
                                   options.Height, SDL_WINDOW_SHOWN);
  if (!FImpl->Window) {
    FError = SDL_GetError();
    return;
  }
  FImpl->Renderer = SDL_CreateRenderer(FImpl->Window, -1, SDL_RENDERER_ACCELERATED);
  // Falls back to a software renderer when no accelerated one can be created.
  if (!FImpl->Renderer) FImpl->Renderer = SDL_CreateRenderer(FImpl->Window, -1, SDL_RENDERER_SOFTWARE);
  if (!FImpl->Renderer) {
    FError = SDL_GetError();
    return;
  }
  // TBitmap32 pixels are B, G, R, A bytes: ARGB8888 on little-endian machines
  FImpl->Texture = SDL_CreateTexture(FImpl->Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     options.Width, options.Height);
  if (!FImpl->Texture) {
    FError = SDL_GetError();
    return;
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  // Without this call, SDL sends no TEXTINPUT or TEXTEDITING events, so typed text and
  // input-method compositions would never reach the desktop.
  SDL_StartTextInput();
  FCompositor.SetBackgroundColor(options.Background);
  if (!options.BackgroundImage.empty()) FCompositor.SetBackgroundImage(options.BackgroundImage);
  SetupDesktop(options);
  kxwin::SetScreenComposer([this](TBitmap32& out, const TRect& area) { FCompositor.Compose(out, area); });
  kxwin::SetRealTimeClock(true);
  // the wheel scrolls what is under the pointer, as everywhere else on the desktop
  SystemParametersInfo(SPI_SETMOUSEWHEELROUTING, 0, reinterpret_cast<void*>(std::uintptr_t(MOUSEWHEEL_ROUTING_MOUSE_POS)), 0);
  FPrevIdle = kxwin::SetIdleHandler([this] { return Idle(); });
  // Copies the real clipboard in at start-up so pasting works right away; empty text is not
  // pushed. Recording it in LastClipboard keeps PollEvents from sending it back out.
  if (char* c = SDL_GetClipboardText()) {
    FImpl->LastClipboard = c;
    SDL_free(c);
    if (!FImpl->LastClipboard.empty()) ::SetClipboardText(FImpl->LastClipboard);
  }
  FOk = true;
  // Forced, so the first frame appears even though no change has been seen yet.
  Present(true);
}

TLiveHost::~TLiveHost() {
  if (FOk) {
    kxwin::SetIdleHandler(FPrevIdle);
    kxwin::SetRealTimeClock(false);
    TeardownDesktop();
  }
  if (FImpl->Cursor) SDL_FreeCursor(FImpl->Cursor);
  if (FImpl->Texture) SDL_DestroyTexture(FImpl->Texture);
  if (FImpl->Renderer) SDL_DestroyRenderer(FImpl->Renderer);
  if (FImpl->Window) SDL_DestroyWindow(FImpl->Window);
  SDL_Quit();
}

// Does nothing unless forced, or unless the desktop version or caret visibility has changed since
// the last frame. The frame is composed at full size and uploaded with a pitch of width × 4 bytes.
void TLiveHost::Present(bool force) {
  TImpl& m = *FImpl;
  std::uint64_t v = kxwin::DesktopVersion();
  bool caret = kxwin::CurrentCaret().Visible;
  if (!force && v == m.ShownVersion && caret == m.CaretShown) return;
  m.ShownVersion = v;
  m.CaretShown = caret;
  FCompositor.Compose(m.Frame, Rect(0, 0, FOptions.Width, FOptions.Height));
  SDL_UpdateTexture(m.Texture, nullptr, m.Frame.Bits(), m.Frame.Width() * 4);
  SDL_RenderClear(m.Renderer);
  SDL_RenderCopy(m.Renderer, m.Texture, nullptr, nullptr);
  SDL_RenderPresent(m.Renderer);
  // the candidate window of the input method follows the focus window's caret
  TRect spot{};
  // A new rectangle goes to SDL only when its left, top or bottom edge changes. Width and height
  // are raised to at least 1.
  if (kxwin::CompositionCaretRect(nullptr, &spot) &&
      (spot.Left != m.TextInputRect.Left || spot.Top != m.TextInputRect.Top ||
       spot.Bottom != m.TextInputRect.Bottom)) {
    m.TextInputRect = spot;
    SDL_Rect r{spot.Left, spot.Top, std::max(spot.Width(), 1), std::max(spot.Height(), 1)};
    SDL_SetTextInputRect(&r);
  }
  int shape = ::CursorShapeId(kxwin::CurrentCursor());
  // The cursor is rebuilt only when the shape id changes, and the old SDL cursor is freed first.
  if (shape != m.CursorShape) {
    m.CursorShape = shape;
    if (m.Cursor) SDL_FreeCursor(m.Cursor);
    m.Cursor = SDL_CreateSystemCursor(SdlCursorFor(shape));
    if (m.Cursor) SDL_SetCursor(m.Cursor);
  }
}

// Waits up to waitMs for the first event, or only polls when waitMs is 0 or less. It then drains
// every queued event without waiting and reports whether any arrived. After that, the window
// system's clipboard is pushed to the real one.
bool TLiveHost::PollEvents(int waitMs) {
  TImpl& m = *FImpl;
  SDL_Event e;
  bool any = false;
  int got = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) : SDL_PollEvent(&e);
  while (got) {
    any = true;
    switch (e.type) {
      case SDL_QUIT:
        // Quit is set as well as posting WM_QUIT, so Idle and RunFor can stop without reading the
        // message queue.
        m.Quit = true;
        PostQuitMessage(0);
        break;
      case SDL_MOUSEMOTION: kxwin::InjectMouseMove(e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        kxwin::InjectMouseButton(ButtonFromSdl(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, e.button.x,
                                 e.button.y);
        break;
      // SDL's wheel event carries no position, so the current pointer position is read. Each notch
      // is scaled by WHEEL_DELTA, so y = -2 sends -2 × WHEEL_DELTA. Vertical and horizontal
      // movement go as separate events, and the last argument marks horizontal.
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        if (e.wheel.y) kxwin::InjectMouseWheel(e.wheel.y * WHEEL_DELTA, x, y, false);
        if (e.wheel.x) kxwin::InjectMouseWheel(e.wheel.x * WHEEL_DELTA, x, y, true);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int vk = VkFromSdl(e.key.keysym.sym);
        // printable keys arrive as text separately, so they make no WM_CHAR themselves; keys
        // like Enter, Backspace, Tab and Escape do (as on the desktop)
        bool printable = e.key.keysym.sym >= 32 && e.key.keysym.sym < 127 && !(e.key.keysym.mod & KMOD_CTRL) &&
                         !(e.key.keysym.mod & KMOD_ALT);
        // A held Ctrl or Alt makes even letters count as non-printable. For Ctrl+C, 'c' is in
        // range but Ctrl is down, so the third argument is true.
        if (vk) kxwin::InjectKey(vk, e.type == SDL_KEYDOWN, !printable);
        break;
      }
      case SDL_TEXTEDITING:
        // the input method's composition (cursor in characters); empty when it ended
        m.Composing = e.edit.text[0] != 0;
        kxwin::InjectComposition(e.edit.text, e.edit.start);
        break;
      case SDL_TEXTINPUT:
        // Text that ends a composition is delivered as its result, and any other text as plain
        // typing. Clearing Composing afterwards makes the next text plain.
        if (m.Composing) kxwin::InjectCompositionResult(e.text.text);
        else kxwin::InjectText(e.text.text);
        m.Composing = false;
        break;
      // File names are gathered between DROPBEGIN and DROPCOMPLETE, then delivered once at the
      // pointer's position. An empty list sends nothing.
      case SDL_DROPBEGIN: m.DropList.clear(); break;
      case SDL_DROPFILE:
        if (e.drop.file) {
          m.DropList.push_back(e.drop.file);
          SDL_free(e.drop.file);
        }
        break;
      case SDL_DROPCOMPLETE: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        if (!m.DropList.empty()) kxwin::DropFiles(m.DropList, Point(x, y));
        m.DropList.clear();
        break;
      }
      case SDL_CLIPBOARDUPDATE:
        if (char* c = SDL_GetClipboardText()) {
          std::string s = c;
          SDL_free(c);
          // Only text that differs from the last synced value is copied in, which stops an echo of
          // what this host just set.
          if (s != m.LastClipboard) {
            m.LastClipboard = s;
            ::SetClipboardText(s);
          }
        }
        break;
      case SDL_WINDOWEVENT:
        // An exposed window has lost its pixels, so the frame is redrawn even if the desktop has
        // not changed.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Present(true);
        break;
      default: break;
    }
    got = SDL_PollEvent(&e);
  }
  // the window system's clipboard to the real one
  std::string mine = ::GetClipboardText();
  // An empty window-system clipboard is never pushed out, so it cannot wipe the real one.
  if (mine != m.LastClipboard && !mine.empty()) {
    m.LastClipboard = mine;
    SDL_SetClipboardText(mine.c_str());
  }
  return any;
}

// Always returns true once set up, so the message loop keeps calling it. The wait is the time to
// the next timer, capped at 20 ms and at least 1 ms. A timer due in 7 ms gives 7, no timer gives
// 20, and an overdue one gives 1.
bool TLiveHost::Idle() {
  if (!FOk) return false;
  Present(false);
  if (FImpl->Quit) return true;  // WM_QUIT is queued
  int wait = int(std::min<std::uint64_t>(UntilNextTimer(), 20));
  PollEvents(std::max(wait, 1));
  return true;  // real time moved on
}

// Returns exit code 1 without entering the loop when setup failed.
int TLiveHost::Run() {
  return FOk ? RunMessageLoop() : 1;
}

// Runs its own loop until the steady-clock deadline: it dispatches messages, presents a frame and
// polls input for up to 5 ms. It returns false on quit or failed setup.
bool TLiveHost::RunFor(std::uint64_t ms) {
  if (!FOk) return false;
  std::uint64_t end = MonoMs() + ms;
  MSG msg;
  while (MonoMs() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Reposted so an outer message loop still sees the quit after this returns.
        PostQuitMessage(int(msg.wParam));
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    Present(false);
    PollEvents(5);
    if (FImpl->Quit) return false;
  }
  return true;
}

}  // namespace kxhost
