/*
 * Checks the memory, string and file streams from vcl/Classes.h: reading, writing, seeking and
 * resizing, copying between streams, and which error type each failure raises. The file test
 * writes a file under the test temp dir, reopens it in each mode, and deletes it before checking
 * the open failures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vcl/Classes.h"

TEST(MemoryStream, ReadWriteSeekAndSize) {
  TMemoryStream m;
  m.WriteBuffer("hello", 5);
  EXPECT_EQ(m.Size(), 5);
  EXPECT_EQ(m.Position(), 5);
  // Seeking 2 back from the end of the 5 bytes puts the position at 3, so a Read asking for 8
  // returns only the 2 bytes left instead of failing.
  m.Seek(-2, soEnd);
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 2);
  EXPECT_STREQ(buf, "lo");
  m.SetPosition(7);  // past the end: writing fills the gap with zeros
  m.WriteBuffer("!", 1);
  EXPECT_EQ(m.Size(), 8);
  EXPECT_EQ(m.Memory()[5], 0);
  // Shrinking to 3 bytes while the position is 8 pulls the position back to the new end.
  m.SetSize(3);
  EXPECT_EQ(m.Position(), 3);
  m.SetPosition(0);
  std::memset(buf, 0, sizeof buf);
  m.ReadBuffer(buf, 3);
  EXPECT_STREQ(buf, "hel");
  EXPECT_THROW(m.SetSize(-1), EStreamError);
}

TEST(MemoryStream, ShortReadsRaiseReadError) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  m.SetPosition(1);
  char buf[4];
  EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
  // A negative position is accepted; Read and Write then move nothing and return 0, and only the
  // Buffer variants turn that into an exception.
  m.SetPosition(-5);
  EXPECT_EQ(m.Read(buf, 1), 0);
  EXPECT_EQ(m.Write("x", 1), 0);
  EXPECT_THROW(m.WriteBuffer("x", 1), EWriteError);
}

TEST(StringStream, HoldsTextAndCopiesBetweenStreams) {
  TStringStream s("abcdef");
  EXPECT_EQ(s.ReadString(2), "ab");
  EXPECT_EQ(s.ReadString(100), "cdef");
  s.WriteString("gh");
  EXPECT_EQ(s.DataString(), "abcdefgh");
  TMemoryStream m;
  // A count of 0 copies the whole source from its start, all 8 bytes, although s sat at its end
  // after WriteString.
  EXPECT_EQ(m.CopyFrom(s, 0), 8);
  s.SetPosition(2);
  TStringStream part;
  part.CopyFrom(s, 3);
  EXPECT_EQ(part.DataString(), "cde");
  s.SetPosition(6);
  // Only 2 of the 5 requested bytes remain after position 6, so CopyFrom raises.
  EXPECT_THROW(part.CopyFrom(s, 5), EReadError);
}

TEST(FileStream, CreateWriteReopenAndErrors) {
  std::string path = testing::TempDir() + "vcl_stream_test.bin";
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("0123456789", 10);
    EXPECT_EQ(f.Size(), 10);
  }
  {
    TFileStream f(path, fmOpenReadWrite);
    f.Seek(4, soBeginning);
    f.WriteBuffer("xy", 2);
    // The reopened file keeps its 10 bytes; overwriting at 4 and cutting to 8 leaves 0123xy67.
    f.SetSize(8);
  }
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "0123xy67");
  {
    TFileStream f(path, fmOpenRead);
    char buf[20];
    EXPECT_EQ(f.Read(buf, 20), 8);
    EXPECT_THROW(f.WriteBuffer("z", 1), EWriteError);
  }
  DeleteFile(path);
  try {
    TFileStream f(path, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(path), std::string::npos);
  }
  EXPECT_THROW(TFileStream(testing::TempDir() + "no/such/dir/file", fmCreate), EFCreateError);
  EXPECT_THROW(TFileStream(testing::TempDir(), fmOpenRead), EFOpenError);
}
