/*
 * Implements byte streams. TStream adds sizing, all-or-nothing buffer I/O and copying on top of
 * the Read, Write and Seek that each subclass defines. TMemoryStream keeps bytes in FData with a
 * cursor FPosition, TStringStream fills that buffer from a string, and TFileStream wraps a POSIX
 * file descriptor. Plain Read and Write quietly return short counts, while ReadBuffer and
 * WriteBuffer turn any shortfall into an exception.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "vcl/Classes.h"
#include "vcl/TypInfo.h"

// Each StaticClass builds its class record once, on first call, through a function-local static.
// It names the parent, so the chain runs TStringStream, TMemoryStream, TStream, TObject.
TClass TStream::StaticClass() {
  static const TClass c = TClassBuilder<TStream>("TStream", TObject::StaticClass()).Build();
  return c;
}
TClass TMemoryStream::StaticClass() {
  static const TClass c = TClassBuilder<TMemoryStream>("TMemoryStream", TStream::StaticClass()).Build();
  return c;
}
TClass TStringStream::StaticClass() {
  static const TClass c = TClassBuilder<TStringStream>("TStringStream", TMemoryStream::StaticClass()).Build();
  return c;
}
TClass TFileStream::StaticClass() {
  static const TClass c = TClassBuilder<TFileStream>("TFileStream", TStream::StaticClass()).Build();
  return c;
}

// Gets the size by seeking to the end and taking the offset Seek reports there. The caller's
// position is saved first and restored after, so asking for the size does not move the stream.
std::int64_t TStream::Size() {
  std::int64_t pos = Seek(0, soCurrent);
  std::int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

// Only a full transfer counts: a negative Count, or a Read returning fewer bytes, throws
// EReadError. Count 0 succeeds without calling Read.
void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
  if (Count < 0 || (Count > 0 && Read(Buffer, Count) != Count)) throw EReadError("Stream read error");
}

// Same rule as ReadBuffer: a negative Count or a short Write throws EWriteError.
void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
  if (Count < 0 || (Count > 0 && Write(Buffer, Count) != Count)) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  if (Count < 0) throw EStreamError("Invalid stream copy size");
  // Count 0 means copy the whole source. The source is rewound and its Size used, so the copy
  // starts at byte 0; otherwise copying starts wherever the source stands.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  std::int64_t done = 0;
  // The buffer holds at most 64 KiB. For Count 150000 the loop moves 65536, 65536 and 18928 bytes.
  // Any short transfer throws from the Buffer calls, so done equals Count on return.
  std::vector<std::uint8_t> buf(std::size_t(std::min<std::int64_t>(Count, 1 << 16)));
  while (done < Count) {
    std::int64_t n = std::min<std::int64_t>(Count - done, std::int64_t(buf.size()));
    Source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    done += n;
  }
  return done;
}

// ---------------------------------------------------------------------------------------------

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
  std::int64_t size = std::int64_t(FData.size());
  // A cursor before the start, or at or past the end, reads nothing instead of failing.
  if (Count <= 0 || FPosition < 0 || FPosition >= size) return 0;
  // Example: with 10 bytes and the cursor at 7, Count 5 gives n = 3 and leaves the cursor at 10.
  std::int64_t n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, std::size_t(n));
  FPosition += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
  if (Count <= 0 || FPosition < 0) return 0;
  // Rejects a write whose end offset would overflow int64. The check is made before the addition.
  if (FPosition > std::numeric_limits<std::int64_t>::max() - Count) return 0;
  std::int64_t end = FPosition + Count;
  // Grows the buffer when the write runs past the end, including when Seek left the cursor beyond
  // the end. SetSize may throw EStreamError when memory runs out.
  if (end > std::int64_t(FData.size())) SetSize(end);
  std::memcpy(FData.data() + FPosition, Buffer, std::size_t(Count));
  FPosition = end;
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  // There is no range check, so the cursor may go negative or past the end; Read and Write handle
  // those positions.
  std::int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : std::int64_t(FData.size());
  FPosition = base + Offset;
  return FPosition;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Invalid stream size");
  // Checks max_size first and turns bad_alloc into EStreamError, so callers see one exception type
  // for size failures.
  if (std::uint64_t(NewSize) > FData.max_size()) throw EStreamError("Out of memory while expanding memory stream");
  try {
    FData.resize(std::size_t(NewSize));
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
  // Shrinking clamps the cursor to the new end.
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  // shrink_to_fit also asks the vector to give back its capacity, not only to empty it.
  FData.shrink_to_fit();
  FPosition = 0;
}

// Rewinds the source and reads all of it, whatever its position was. This stream's own cursor ends
// at 0.
void TMemoryStream::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  std::int64_t n = Stream.Size();
  SetSize(n);
  if (n > 0) Stream.ReadBuffer(FData.data(), n);
  FPosition = 0;
}

// Writes the whole buffer regardless of FPosition and leaves FPosition unchanged.
void TMemoryStream::SaveToStream(TStream& Stream) {
  if (!FData.empty()) Stream.WriteBuffer(FData.data(), std::int64_t(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream fs(FileName, fmOpenRead);
  LoadFromStream(fs);
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
  // fmCreate truncates an existing file.
  TFileStream fs(FileName, fmCreate);
  SaveToStream(fs);
}

TStringStream::TStringStream(const std::string& AString) {
  FData.assign(AString.begin(), AString.end());
}

std::string TStringStream::ReadString(std::int64_t Count) {
  // Count is clamped to 0 and to the bytes after the cursor, so a negative Count or a cursor past
  // the end gives an empty string.
  std::int64_t avail = std::max<std::int64_t>(0, Size() - FPosition);
  std::int64_t n = std::min(std::max<std::int64_t>(Count, 0), avail);
  std::string s(std::size_t(n), '\0');
  if (n > 0) Read(s.data(), n);
  return s;
}

// ---------------------------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& FileName, std::uint16_t Mode) : FFileName(FileName) {
  // The high byte of Mode selects create. In that case the access bits are ignored, and the file
  // is opened read-write, created with permissions 0644 and truncated.
  if ((Mode & 0xFF00) == fmCreate) {
    FHandle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (FHandle < 0)
      throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
    return;
  }
  // Otherwise the low two bits pick the access mode, falling back to read-only when they match
  // neither write constant.
  int flags = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  FHandle = ::open(FileName.c_str(), flags | O_CLOEXEC);
  if (FHandle < 0) throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  struct stat st;
  // Opening a directory read-only succeeds on POSIX, so fstat rejects it here. The descriptor is
  // closed by hand because the destructor does not run for a constructor that throws. If fstat
  // itself fails, the file stays open.
  if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError("Cannot open file \"" + FileName + "\". Is a directory");
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count) {
  std::int64_t done = 0;
  auto* p = static_cast<char*>(Buffer);
  // Loops because read may return fewer bytes than asked. Each call is capped at 1 GiB and EINTR
  // is retried. End of file or an error ends the loop with the partial count, which ReadBuffer
  // turns into an exception.
  while (done < Count) {
    ssize_t n = ::read(FHandle, p + done, std::size_t(std::min<std::int64_t>(Count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Write(const void* Buffer, std::int64_t Count) {
  std::int64_t done = 0;
  auto* p = static_cast<const char*>(Buffer);
  while (done < Count) {
    // Same loop as Read: each partial write continues from where the last one stopped.
    ssize_t n = ::write(FHandle, p + done, std::size_t(std::min<std::int64_t>(Count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  // Returns the new absolute offset reported by lseek; a failure throws with the errno text.
  off_t r = ::lseek(FHandle, off_t(Offset), whence);
  if (r < 0) throw EStreamError("Cannot seek in file \"" + FFileName + "\". " + std::strerror(errno));
  return std::int64_t(r);
}

void TFileStream::SetSize(std::int64_t NewSize) {
  // Negative sizes are rejected before ftruncate is called. Growing extends the file, and
  // shrinking clamps the position to the new end.
  if (NewSize < 0 || ::ftruncate(FHandle, off_t(NewSize)) != 0)
    throw EStreamError("Cannot set the size of file \"" + FFileName + "\"");
  if (Position() > NewSize) SetPosition(NewSize);
}
