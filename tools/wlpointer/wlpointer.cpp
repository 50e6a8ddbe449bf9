// kx_wlpointer: a pointer for a Wayland compositor that has no input devices (a headless one in
// tests). It creates a virtual pointer through the compositor's virtual-pointer protocol and plays
// the steps given on the command line:
//   at X Y      move to the layout point (X, Y) of a WxH layout set by "layout W H" (default 1280x800)
//   by DX DY    move by (DX, DY)
//   down | up   press or release the left button
//   click       down and up
//   wait MS     sleep
// Example: kx_wlpointer at 500 95 down by 20 0 by 20 0 up
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The two interfaces of the protocol, as far as this tool speaks them (version 1). Request
// numbers follow the protocol's declaration order.
const wl_message kPointerRequests[] = {
    {"motion", "uff", nullptr},          {"motion_absolute", "uuuuu", nullptr}, {"button", "uuu", nullptr},
    {"axis", "uuf", nullptr},            {"frame", "", nullptr},                {"axis_source", "u", nullptr},
    {"axis_stop", "uu", nullptr},        {"axis_discrete", "uufi", nullptr},    {"destroy", "", nullptr},
};
const wl_interface kPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr};
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kPointerInterface};
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", nullptr},
};
const wl_interface kManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};

enum : std::uint32_t { kMotion = 0, kMotionAbsolute = 1, kButton = 2, kFrame = 4, kDestroy = 8 };
constexpr std::uint32_t kBtnLeft = 0x110;

struct Globals {
  wl_seat* Seat = nullptr;
  wl_proxy* Manager = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* iface, std::uint32_t) {
  auto* g = static_cast<Globals*>(data);
  if (!std::strcmp(iface, wl_seat_interface.name) && !g->Seat)
    g->Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (!std::strcmp(iface, kManagerInterface.name))
    g->Manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {&Global, &GlobalRemove};

std::uint32_t Ms() {
  using namespace std::chrono;
  return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "kx_wlpointer: no Wayland display\n");
    return 1;
  }
  Globals g;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &g);
  wl_display_roundtrip(display);
  if (!g.Manager) {
    std::fprintf(stderr, "kx_wlpointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  auto* pointer = wl_proxy_marshal_flags(g.Manager, 0, &kPointerInterface, 1, 0, g.Seat, nullptr);
  wl_display_roundtrip(display);

  std::uint32_t width = 1280, height = 800;
  auto num = [&](int& i) -> long {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "kx_wlpointer: %s needs a number\n", argv[i]);
      std::exit(2);
    }
    return std::strtol(argv[++i], nullptr, 10);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "layout") {
      width = std::uint32_t(num(i));
      height = std::uint32_t(num(i));
      continue;
    } else if (step == "at") {
      const long x = num(i), y = num(i);
      wl_proxy_marshal_flags(pointer, kMotionAbsolute, nullptr, 1, 0, Ms(), std::uint32_t(x), std::uint32_t(y),
                             width, height);
    } else if (step == "by") {
      const long dx = num(i), dy = num(i);
      wl_proxy_marshal_flags(pointer, kMotion, nullptr, 1, 0, Ms(), wl_fixed_from_int(int(dx)),
                             wl_fixed_from_int(int(dy)));
    } else if (step == "down" || step == "up" || step == "click") {
      if (step != "up") {
        wl_proxy_marshal_flags(pointer, kButton, nullptr, 1, 0, Ms(), kBtnLeft, 1u);
        wl_proxy_marshal_flags(pointer, kFrame, nullptr, 1, 0);
      }
      if (step != "down") wl_proxy_marshal_flags(pointer, kButton, nullptr, 1, 0, Ms(), kBtnLeft, 0u);
    } else if (step == "wait") {
      const long ms = num(i);
      wl_display_roundtrip(display);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      continue;
    } else {
      std::fprintf(stderr, "kx_wlpointer: unknown step '%s'\n", step.c_str());
      return 2;
    }
    wl_proxy_marshal_flags(pointer, kFrame, nullptr, 1, 0);
    wl_display_roundtrip(display);
  }
  wl_proxy_marshal_flags(pointer, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
