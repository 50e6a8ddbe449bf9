// The host's move/size hand-off handler (see win/Desktop.h).
#include "win/Desktop.h"

namespace kxwin {

namespace {
MoveSizeHandoff& Handler() {
  static MoveSizeHandoff handler;
  return handler;
}
}  // namespace

MoveSizeHandoff SetMoveSizeHandoff(MoveSizeHandoff handler) {
  MoveSizeHandoff prev = std::move(Handler());
  Handler() = std::move(handler);
  return prev;
}

const MoveSizeHandoff& CurrentMoveSizeHandoff() { return Handler(); }

}  // namespace kxwin
