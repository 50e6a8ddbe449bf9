// X11Dnd: the URI list decoding (table), and whole drags under a private Xvfb from a small XDND
// source written here on its own connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "X11Common.h"
#include "X11Dnd.h"
#include "helpers_xvfb.h"

using namespace kxhost;
using kxtest::TXvfb;

namespace {

TEST(DndUriList, FileUrisDecodeToLocalPaths) {
  const std::string longName(600, 'n');  // longer than any single name limit: kept whole
  struct Case {
    const char* Uri;
    std::optional<std::string> Path;
  };
  const Case cases[] = {
      {"file:///tmp/a.txt", "/tmp/a.txt"},
      {"FILE:///tmp/a.txt", "/tmp/a.txt"},
      {"file://localhost/tmp/a%20b.txt", "/tmp/a b.txt"},
      {"file://thishost/tmp/x", "/tmp/x"},
      {"file:///tmp/%E4%B8%AD%e6%96%87", "/tmp/\xE4\xB8\xAD\xE6\x96\x87"},
      {"file:///tmp/line%0Abreak%0D%0A", "/tmp/line\nbreak\r\n"},
      {"file:///tmp/100%25", "/tmp/100%"},
      {"file:///tmp/dir/", "/tmp/dir"},
      {"file:///", "/"},
      {"file://otherhost/etc/passwd", std::nullopt},
      {"http://example.org/a", std::nullopt},
      {"file:tmp/a", std::nullopt},
      {"file:///tmp/bad%2", std::nullopt},
      {"file:///tmp/bad%zz", std::nullopt},
      {"file:///tmp/nul%00x", std::nullopt},
      {"file:///tmp/../etc/passwd", std::nullopt},
      {"file:///tmp/%2E%2E/etc", std::nullopt},
      {"file:///tmp/./a", std::nullopt},
      {"file:///tmp/a?query", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Uri);
    EXPECT_EQ(X11Dnd::PathFromFileUri(c.Uri, "thishost"), c.Path);
  }
  EXPECT_EQ(X11Dnd::PathFromFileUri("file:///tmp/" + longName, ""), "/tmp/" + longName);

  // Lists: CRLF or LF, comments and blank lines skipped, refused entries left out, order kept.
  std::string list = "# dropped\r\nfile:///b\r\n\r\nhttp://x/y\r\nfile:///a%0Ab\nfile:///c\r\n";
  EXPECT_EQ(X11Dnd::FilesFromUriList(list, ""), (std::vector<std::string>{"/b", "/a\nb", "/c"}));
  // The last line may lack its break, and NUL padding is ignored.
  EXPECT_EQ(X11Dnd::FilesFromUriList(std::string("file:///z\0\0", 11), ""), std::vector<std::string>{"/z"});
  // Over the size limit: nothing.
  std::string huge = "file:///" + std::string(X11Dnd::MaxListBytes, 'x');
  EXPECT_TRUE(X11Dnd::FilesFromUriList(huge, "").empty());
}

// A drag source on its own connection: owns XdndSelection, speaks XDND to a target window and
// answers the conversion with its URI list.
struct Source {
  xcb_connection_t* C = nullptr;
  xcb_window_t Win = 0;
  std::string List;
  std::vector<xcb_atom_t> Types;
  bool GotStatus = false, Accepted = false, GotFinished = false, FinishedOk = false;
  // A source that hangs: never answers the conversion, or stops after this many pieces (-1: never).
  bool Silent = false;
  int StallAfterPieces = -1;
  int Requests = 0;
  // Incremental answer: the list goes in pieces of this size (0: in one piece).
  std::size_t Piece = 0;
  xcb_window_t IncrWindow = 0;
  xcb_atom_t IncrProperty = 0;
  std::size_t IncrOffset = 0;
  bool IncrActive = false;
  int Pieces = 0;
  xcb_atom_t Incr = 0;
  xcb_atom_t Enter, Position, Status, Leave, Drop, Finished, Selection, TypeList, Copy, UriList;

  Source(xcb_connection_t* c, xcb_screen_t* s) : C(c) {
    auto a = x11::InternAtoms(c, {"XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished",
                                  "XdndSelection", "XdndTypeList", "XdndActionCopy", "text/uri-list"});
    Enter = a[0]; Position = a[1]; Status = a[2]; Leave = a[3]; Drop = a[4]; Finished = a[5]; Selection = a[6];
    TypeList = a[7]; Copy = a[8]; UriList = a[9];
    Incr = x11::InternAtom(c, "INCR");
    Win = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, Win, s->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, Win, Selection, XCB_CURRENT_TIME);
  }
  void Send(xcb_window_t target, xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
            std::uint32_t d4) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = target;
    m.type = type;
    m.data.data32[0] = Win;
    m.data.data32[1] = d1;
    m.data.data32[2] = d2;
    m.data.data32[3] = d3;
    m.data.data32[4] = d4;
    xcb_send_event(C, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(C);
  }
  void SendEnter(xcb_window_t target) {
    if (Types.size() > 3) {
      xcb_change_property(C, XCB_PROP_MODE_REPLACE, Win, TypeList, XCB_ATOM_ATOM, 32, std::uint32_t(Types.size()),
                          Types.data());
      Send(target, Enter, (5u << 24) | 1u, 0, 0, 0);
    } else {
      std::uint32_t t[3] = {};
      for (std::size_t i = 0; i < Types.size(); ++i) t[i] = Types[i];
      Send(target, Enter, 5u << 24, t[0], t[1], t[2]);
    }
  }
  void SendPosition(xcb_window_t target, int x, int y) {
    Send(target, Position, 0, (std::uint32_t(x) << 16) | std::uint32_t(y), XCB_CURRENT_TIME, Copy);
  }
  void Handle(xcb_generic_event_t* e) {
    switch (x11::EventType(e)) {
      case XCB_CLIENT_MESSAGE: {
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
        if (m->type == Status) {
          GotStatus = true;
          Accepted = m->data.data32[1] & 1;
        } else if (m->type == Finished) {
          GotFinished = true;
          FinishedOk = m->data.data32[1] & 1;
        }
        break;
      }
      case XCB_SELECTION_REQUEST: {
        auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
        ++Requests;
        if (Silent) break;
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.requestor = r->requestor;
        n.selection = r->selection;
        n.target = r->target;
        n.time = r->time;
        if (r->target == UriList && Piece > 0) {
          std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
          xcb_change_window_attributes(C, r->requestor, XCB_CW_EVENT_MASK, &mask);
          std::uint32_t size = std::uint32_t(List.size());
          xcb_change_property(C, XCB_PROP_MODE_REPLACE, r->requestor, r->property, Incr, 32, 1, &size);
          IncrWindow = r->requestor;
          IncrProperty = r->property;
          IncrOffset = 0;
          IncrActive = true;
          n.property = r->property;
        } else if (r->target == UriList) {
          xcb_change_property(C, XCB_PROP_MODE_REPLACE, r->requestor, r->property, UriList, 8,
                              std::uint32_t(List.size()), List.data());
          n.property = r->property;
        }
        xcb_send_event(C, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(C);
        break;
      }
      case XCB_PROPERTY_NOTIFY: {
        // The requestor took the last piece: the next one (an empty one ends the transfer).
        auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
        if (!IncrActive || p->window != IncrWindow || p->atom != IncrProperty || p->state != XCB_PROPERTY_DELETE)
          break;
        if (StallAfterPieces >= 0 && Pieces >= StallAfterPieces) break;
        std::size_t n = std::min(Piece, List.size() - IncrOffset);
        xcb_change_property(C, XCB_PROP_MODE_REPLACE, IncrWindow, IncrProperty, UriList, 8, std::uint32_t(n),
                            List.data() + IncrOffset);
        IncrOffset += n;
        ++Pieces;
        if (n == 0) IncrActive = false;
        xcb_flush(C);
        break;
      }
      default: break;
    }
  }
};

class DndFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!X.Ok()) GTEST_SKIP() << "Xvfb not available";
    Host = X.Connect(&HostScreen);
    Other = X.Connect(&OtherScreen);
    Target = xcb_generate_id(Host);
    xcb_create_window(Host, XCB_COPY_FROM_PARENT, Target, HostScreen->root, 10, 10, 200, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, HostScreen->root_visual, 0, nullptr);
    xcb_map_window(Host, Target);
    Dnd = std::make_unique<X11Dnd>(Host, HostScreen);
    Dnd->AddWindow(Target);
    Dnd->OnDragOver = [this](xcb_window_t w, int x, int y) {
      Overs.push_back({int(w == Target), x, y});
      return AcceptOver;
    };
    Dnd->OnDrop = [this](xcb_window_t w, int x, int y, std::vector<std::string> files) {
      DropWindow = w;
      DropX = x;
      DropY = y;
      Dropped = std::move(files);
      ++Drops;
    };
    Src = std::make_unique<Source>(Other, OtherScreen);
  }
  void TearDown() override {
    Dnd.reset();
    Src.reset();
    if (Host) xcb_disconnect(Host);
    if (Other) xcb_disconnect(Other);
  }
  bool Pump(const std::function<bool()>& done) {
    return kxtest::PumpUntil(
        {Host, Other},
        [&](int i, xcb_generic_event_t* e) {
          if (i == 0) Dnd->HandleEvent(e);
          else Src->Handle(e);
        },
        done, 5000);
  }

  TXvfb X;
  xcb_connection_t* Host = nullptr;
  xcb_connection_t* Other = nullptr;
  xcb_screen_t* HostScreen = nullptr;
  xcb_screen_t* OtherScreen = nullptr;
  xcb_window_t Target = 0;
  std::unique_ptr<X11Dnd> Dnd;
  std::unique_ptr<Source> Src;
  bool AcceptOver = true;
  std::vector<std::array<int, 3>> Overs;
  xcb_window_t DropWindow = 0;
  int DropX = 0, DropY = 0, Drops = 0;
  std::vector<std::string> Dropped;
};

TEST_F(DndFixture, DropOfUriListDeliversLocalFiles) {
  // The target announces version 5.
  xcb_atom_t aware = x11::InternAtom(Other, "XdndAware");
  x11::XPtr<xcb_get_property_reply_t> p(
      xcb_get_property_reply(Other, xcb_get_property(Other, 0, Target, aware, XCB_ATOM_ATOM, 0, 1), nullptr));
  ASSERT_TRUE(p && xcb_get_property_value_length(p.get()) == 4);
  EXPECT_EQ(*static_cast<std::uint32_t*>(xcb_get_property_value(p.get())), 5u);

  const std::string longName(400, 'L');
  Src->List = "file:///tmp/My%20Docs/r%C3%A9sum%C3%A9.txt\r\n"
              "file://elsewhere/tmp/remote.txt\r\n"
              "file:///tmp/two%0Alines\r\n"
              "file:///tmp/" + longName + "\r\n";
  // Four types: the list is read from the source's XdndTypeList.
  Src->Types = {x11::InternAtom(Other, "text/plain"), x11::InternAtom(Other, "UTF8_STRING"),
                x11::InternAtom(Other, "application/x-foo"), Src->UriList};
  Src->SendEnter(Target);
  Src->SendPosition(Target, 50, 60);
  ASSERT_TRUE(Pump([&] { return Src->GotStatus; }));
  EXPECT_TRUE(Src->Accepted);
  ASSERT_EQ(Overs.size(), 1u);
  EXPECT_EQ(Overs[0], (std::array<int, 3>{1, 50, 60}));

  Src->Send(Target, Src->Drop, 0, XCB_CURRENT_TIME, 0, 0);
  ASSERT_TRUE(Pump([&] { return Src->GotFinished; }));
  EXPECT_TRUE(Src->FinishedOk);
  ASSERT_EQ(Drops, 1);
  EXPECT_EQ(DropWindow, Target);
  EXPECT_EQ(DropX, 50);
  EXPECT_EQ(DropY, 60);
  EXPECT_EQ(Dropped, (std::vector<std::string>{"/tmp/My Docs/r\xC3\xA9sum\xC3\xA9.txt", "/tmp/two\nlines",
                                               "/tmp/" + longName}));
}

TEST_F(DndFixture, RefusedDragsFinishWithoutDrop) {
  // The application refuses this point: the status says no and the drop ends unaccepted.
  AcceptOver = false;
  Src->List = "file:///tmp/a\r\n";
  Src->Types = {Src->UriList};
  Src->SendEnter(Target);
  Src->SendPosition(Target, 5, 5);
  ASSERT_TRUE(Pump([&] { return Src->GotStatus; }));
  EXPECT_FALSE(Src->Accepted);
  Src->Send(Target, Src->Drop, 0, XCB_CURRENT_TIME, 0, 0);
  ASSERT_TRUE(Pump([&] { return Src->GotFinished; }));
  EXPECT_FALSE(Src->FinishedOk);
  EXPECT_EQ(Drops, 0);

  // No file list offered: refused without asking the application.
  AcceptOver = true;
  Overs.clear();
  Src->GotStatus = Src->GotFinished = false;
  Src->Types = {x11::InternAtom(Other, "text/plain")};
  Src->SendEnter(Target);
  Src->SendPosition(Target, 7, 7);
  ASSERT_TRUE(Pump([&] { return Src->GotStatus; }));
  EXPECT_FALSE(Src->Accepted);
  EXPECT_TRUE(Overs.empty());

  // Only remote files: accepted over the window, but nothing to deliver.
  Src->GotStatus = Src->GotFinished = false;
  Src->List = "file://elsewhere/tmp/a\r\n";
  Src->Types = {Src->UriList};
  Src->SendEnter(Target);
  Src->SendPosition(Target, 8, 8);
  ASSERT_TRUE(Pump([&] { return Src->GotStatus; }));
  EXPECT_TRUE(Src->Accepted);
  Src->Send(Target, Src->Drop, 0, XCB_CURRENT_TIME, 0, 0);
  ASSERT_TRUE(Pump([&] { return Src->GotFinished; }));
  EXPECT_FALSE(Src->FinishedOk);
  EXPECT_EQ(Drops, 0);

  // A leave forgets the drag: a drop after it is ignored (no answer, no files).
  Src->GotStatus = Src->GotFinished = false;
  Src->List = "file:///tmp/a\r\n";
  Src->SendEnter(Target);
  Src->SendPosition(Target, 9, 9);
  ASSERT_TRUE(Pump([&] { return Src->GotStatus; }));
  Src->Send(Target, Src->Leave, 0, 0, 0, 0);
  Src->Send(Target, Src->Drop, 0, XCB_CURRENT_TIME, 0, 0);
  // a new drag after them shows both were handled (messages arrive in order)
  Src->GotStatus = false;
  Src->SendEnter(Target);
  Src->SendPosition(Target, 10, 10);
  ASSERT_TRUE(Pump([&] { return Src->GotStatus; }));
  EXPECT_FALSE(Src->GotFinished);
  EXPECT_EQ(Drops, 0);
}

TEST_F(DndFixture, ListSentInPiecesArrivesWhole) {
  // 300 long names (about 120 KB) in 16 KB pieces.
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    std::string name = "/tmp/piece" + std::to_string(i) + "_" + std::string(380, char('a' + i % 26));
    Src->List += "file://" + name + "\r\n";
    expected.push_back(name);
  }
  Src->Piece = 16 << 10;
  Src->Types = {Src->UriList};
  Src->SendEnter(Target);
  Src->SendPosition(Target, 20, 30);
  ASSERT_TRUE(Pump([&] { return Src->GotStatus; }));
  Src->Send(Target, Src->Drop, 0, XCB_CURRENT_TIME, 0, 0);
  ASSERT_TRUE(Pump([&] { return Src->GotFinished; }));
  EXPECT_TRUE(Src->FinishedOk);
  EXPECT_GT(Src->Pieces, 2);
  ASSERT_EQ(Drops, 1);
  EXPECT_EQ(Dropped, expected);
}

TEST_F(DndFixture, HungSourceEndsTheDropAtTheDeadline) {
  std::uint64_t now = 1000;
  Dnd->Now = [&] { return now; };
  Src->List = "file:///tmp/a\r\n";
  Src->Types = {Src->UriList};

  // 1. The source never answers the conversion.
  Src->Silent = true;
  Src->SendEnter(Target);
  Src->SendPosition(Target, 5, 5);
  ASSERT_TRUE(Pump([&] { return Src->GotStatus; }));
  EXPECT_FALSE(Dnd->Deadline().has_value());  // nothing awaited before the drop
  Src->Send(Target, Src->Drop, 0, XCB_CURRENT_TIME, 0, 0);
  ASSERT_TRUE(Pump([&] { return Src->Requests == 1; }));
  ASSERT_EQ(Dnd->Deadline(), std::optional<std::uint64_t>(1000 + X11Dnd::ListTimeoutMs));
  now = 1000 + X11Dnd::ListTimeoutMs - 1;  // last moment still waiting
  Dnd->CheckTimeout();
  EXPECT_TRUE(Dnd->Deadline().has_value());
  now += 1;  // the deadline itself gives up
  Dnd->CheckTimeout();
  EXPECT_FALSE(Dnd->Deadline().has_value());
  ASSERT_TRUE(Pump([&] { return Src->GotFinished; }));
  EXPECT_FALSE(Src->FinishedOk);

  // The drag is over: a new one works.
  Src->Silent = false;
  Src->GotStatus = Src->GotFinished = false;
  Src->SendEnter(Target);
  Src->SendPosition(Target, 6, 6);
  ASSERT_TRUE(Pump([&] { return Src->GotStatus; }));
  EXPECT_EQ(Drops, 0);

  // 2. The list comes in pieces and the source stops after the first one: the deadline counts
  // from the last piece.
  Src->List.clear();
  for (int i = 0; i < 100; ++i) Src->List += "file:///tmp/stalled" + std::to_string(i) + std::string(300, 's') + "\r\n";
  Src->Piece = 4096;
  Src->StallAfterPieces = 1;
  now = 50000;
  Src->Send(Target, Src->Drop, 0, XCB_CURRENT_TIME, 0, 0);
  ASSERT_TRUE(Pump([&] { return Src->Pieces == 1; }));
  now = 50700;
  ASSERT_TRUE(Pump([&] { return Dnd->Deadline() == std::optional<std::uint64_t>(50700 + X11Dnd::ListTimeoutMs); }));
  now = 50700 + X11Dnd::ListTimeoutMs;
  Dnd->CheckTimeout();
  ASSERT_TRUE(Pump([&] { return Src->GotFinished; }));
  EXPECT_FALSE(Src->FinishedOk);
  EXPECT_EQ(Drops, 0);
}

}  // namespace
