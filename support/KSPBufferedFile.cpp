/*
 * Reads or writes a file through a low-level runtime handle and one optional buffer, which serves
 * a single direction per opening. m_position is where the caller is, while the handle runs ahead
 * of it by the unread bytes when reading and lags behind by the pending bytes when writing. A
 * buffer position of -1 means that the buffer holds nothing. Typed values, strings, blocks and
 * headers are built on ReadBytes and WriteBytes, so a reader must ask for them in the order they
 * were written. Code that uses the handle directly must first flush or drop the buffer, as
 * Reposition does.
 */
#include "support/KSPBufferedFile.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "support/Translator.h"

CKSPBufferedFile::CKSPBufferedFile(UINT bufferSize) { Init(bufferSize); }

// Pending bytes are written here, but a failure goes unnoticed. A writer that needs to know the
// outcome calls Close itself.
CKSPBufferedFile::~CKSPBufferedFile() { Close(); }

// Must not run while a file is open, because the handle is overwritten without being closed.
void CKSPBufferedFile::Init(UINT bufferSize) {
  m_handle = -1;
  m_writing = false;
  m_bufferSize = bufferSize;
  // A size of zero means no buffer: single bytes then go straight to and from the handle.
  m_buffer.reset(bufferSize ? new BYTE[bufferSize] : nullptr);
  m_bufferPos = -1;
  m_bufferFill = 0;
  m_position = 0;
  m_textMode = m_append = m_existed = false;
  m_name.Empty();
  m_mark = 0;
  m_eof = false;
}

// ---- Opening and closing ----

BOOL CKSPBufferedFile::OpenRead(const char* path, int sharing) {
  return Open(path, _O_RDONLY | _O_BINARY, sharing, false, false, false);
}

BOOL CKSPBufferedFile::OpenWrite(const char* path, int sharing, BOOL truncate) {
  // Without truncate an existing file keeps its content, and writing starts over it from the first
  // byte.
  return Open(path, _O_WRONLY | _O_CREAT | _O_BINARY | (truncate ? _O_TRUNC : 0), sharing, true, false, false);
}

BOOL CKSPBufferedFile::OpenAppend(const char* path, int sharing) {
  // _O_APPEND makes the runtime move to the end before each write, so seeking does not change
  // where the bytes land.
  return Open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, sharing, true, false, true);
}

BOOL CKSPBufferedFile::OpenReadText(const char* path, int sharing) {
  // _O_TEXT turns CR LF into LF on reading, and LF into CR LF on writing in the text variants
  // below.
  return Open(path, _O_RDONLY | _O_TEXT, sharing, false, true, false);
}

BOOL CKSPBufferedFile::OpenWriteText(const char* path, int sharing, BOOL truncate) {
  return Open(path, _O_WRONLY | _O_CREAT | _O_TEXT | (truncate ? _O_TRUNC : 0), sharing, true, true, false);
}

BOOL CKSPBufferedFile::OpenAppendText(const char* path, int sharing) {
  return Open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_TEXT, sharing, true, true, true);
}

BOOL CKSPBufferedFile::Open(const char* path, int flags, int sharing, bool writing, bool text, bool append) {
  Close();
  // Has to be asked before the open, which creates a missing file. It is recorded for appending
  // alone; FileExisted is false after the other ways of opening.
  m_existed = append && path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  m_handle = path ? _sopen(path, flags, sharing, _S_IREAD | _S_IWRITE) : -1;
  if (m_handle < 0) m_handle = -1;
  m_writing = writing;
  m_textMode = text;
  m_append = append;
  // The state is reset even if the open failed, so nothing of the previous file shows through.
  m_bufferPos = -1;
  m_bufferFill = 0;
  m_position = 0;
  m_mark = 0;
  m_eof = false;
  m_writeFailed = false;
  m_name = path;
  if (m_handle != -1 && append) {
    // Positions count from the start of the file: appending to a file of 120 bytes begins with
    // Tell at 120.
    long end = _lseek(m_handle, 0, SEEK_END);
    m_position = end < 0 ? 0 : static_cast<int>(end);
  }
  return m_handle != -1;
}

BOOL CKSPBufferedFile::IsOpen() const { return m_handle != -1; }
BOOL CKSPBufferedFile::IsOpenForReading() const { return IsOpen() && !m_writing; }
BOOL CKSPBufferedFile::IsOpenForWriting() const { return IsOpen() && m_writing; }
BOOL CKSPBufferedFile::IsAppending() const { return IsOpen() && m_writing && m_append; }
BOOL CKSPBufferedFile::FileExisted() const { return m_existed; }

BOOL CKSPBufferedFile::Close() {
  if (!IsOpen()) return TRUE;
  BOOL flushed = Flush();
  bool closed = _close(m_handle) == 0;
  // The handle is given up even if _close fails, so a second Close does nothing and returns TRUE.
  m_handle = -1;
  m_bufferPos = -1;
  m_bufferFill = 0;
  // m_writeFailed brings in failures from earlier writes, even if the last flush succeeded.
  return flushed && closed && !m_writeFailed;
}

BOOL CKSPBufferedFile::Flush() {
  // The direction matters: when reading, a position above zero counts consumed bytes, which must
  // not be written.
  if (IsOpenForWriting() && m_bufferPos > 0) return FlushWriteBuffer();
  return TRUE;
}

// The handle stays ahead by the dropped bytes, so a caller has to seek before reading on, or those
// bytes are lost to it.
void CKSPBufferedFile::DiscardReadBuffer() {
  m_bufferPos = -1;
  m_bufferFill = 0;
}

// ---- Buffer primitives ----

BOOL CKSPBufferedFile::FlushWriteBuffer() {
  if (m_bufferPos < 1) return TRUE;
  if (!IsOpen() || !m_buffer) return FALSE;
  int written = _write(m_handle, m_buffer.get(), static_cast<unsigned>(m_bufferPos));
  // Both an error (-1) and a short write land here. The buffer is left as it was, so a later flush
  // sends all of it again.
  if (written != m_bufferPos) {
    // Part of the buffer may be in the file: the file is no longer what the
    // caller wrote, whatever follows.
    m_writeFailed = true;
    return FALSE;
  }
  m_bufferPos = -1;
  m_bufferFill = 0;
  return TRUE;
}

void CKSPBufferedFile::FillReadBuffer() {
  m_bufferPos = -1;
  m_bufferFill = 0;
  if (!IsOpen() || !m_buffer) return;
  int got = _read(m_handle, m_buffer.get(), m_bufferSize);
  // A read error counts as no data. Position 0 with fill 0 then satisfies the callers' test for an
  // empty buffer.
  m_bufferFill = got > 0 ? got : 0;
  m_bufferPos = 0;
  // This tells that the handle is at the end, while the buffer may still hold unread bytes; IsEOF
  // checks both.
  m_eof = _eof(m_handle) == 1;
}

BOOL CKSPBufferedFile::GetBufferedByte(BYTE* value) {
  *value = 0;
  if (!IsOpen()) return FALSE;
  if (!m_buffer) {
    int got = _read(m_handle, value, 1);
    if (got != 1) {
      *value = 0;
      m_eof = true;
      return FALSE;
    }
  } else {
    if (m_bufferPos < 0 || m_bufferPos >= m_bufferFill) FillReadBuffer();
    // Still empty after the refill means that the data has ended or could not be read.
    if (m_bufferPos < 0 || m_bufferPos >= m_bufferFill) return FALSE;
    *value = m_buffer[m_bufferPos++];
  }
  ++m_position;
  return TRUE;
}

BOOL CKSPBufferedFile::PutBufferedByte(BYTE value) {
  if (!IsOpen()) return FALSE;
  if (!m_buffer) {
    if (_write(m_handle, &value, 1) != 1) {
      m_writeFailed = true;
      return FALSE;
    }
    ++m_position;
    return TRUE;
  }
  // A full buffer is flushed as soon as it fills, so finding one here means that the flush failed;
  // it is tried again before room is needed.
  if (m_bufferPos >= static_cast<int>(m_bufferSize) && !FlushWriteBuffer()) return FALSE;
  if (m_bufferPos < 0) m_bufferPos = 0;
  m_buffer[m_bufferPos++] = value;
  m_bufferFill = m_bufferPos;
  ++m_position;
  if (m_bufferPos >= static_cast<int>(m_bufferSize)) return FlushWriteBuffer();
  return TRUE;
}

// ---- Bytes ----

int CKSPBufferedFile::ReadBytes(void* buffer, int count) {
  // Misuse gives -1, whereas the end of the data gives a count smaller than the one asked for.
  if (!IsOpen() || !buffer || m_writing) return -1;
  if (count <= 0) return 0;
  BYTE* out = static_cast<BYTE*>(buffer);
  int done = 0;
  if (!m_buffer) {
    while (done < count && GetBufferedByte(out + done)) ++done;
    return done;
  }
  // Whole runs out of the buffer; same result as byte by byte, fewer calls.
  while (done < count) {
    if (m_bufferPos < 0 || m_bufferPos >= m_bufferFill) {
      FillReadBuffer();
      if (m_bufferFill == 0) break;
    }
    // With 2 bytes left in an 8-byte buffer, a request for 5 copies 2, refills, and then copies 3.
    int run = std::min(count - done, m_bufferFill - m_bufferPos);
    std::memcpy(out + done, m_buffer.get() + m_bufferPos, static_cast<size_t>(run));
    m_bufferPos += run;
    m_position += run;
    done += run;
  }
  return done;
}

// The result counts bytes accepted, which may still be waiting in the buffer. Whether they reached
// the file is known after Flush or Close.
int CKSPBufferedFile::WriteBytes(const void* buffer, int count) {
  if (!IsOpen() || !buffer || !m_writing) return -1;
  if (count <= 0) return 0;
  const BYTE* in = static_cast<const BYTE*>(buffer);
  int done = 0;
  if (!m_buffer) {
    while (done < count && PutBufferedByte(in[done])) ++done;
    return done;
  }
  while (done < count) {
    if (m_bufferPos >= static_cast<int>(m_bufferSize) && !FlushWriteBuffer()) break;
    if (m_bufferPos < 0) m_bufferPos = 0;
    // Position is below the buffer size here, so a run is at least one byte and the loop always
    // advances.
    int run = std::min(count - done, static_cast<int>(m_bufferSize) - m_bufferPos);
    std::memcpy(m_buffer.get() + m_bufferPos, in + done, static_cast<size_t>(run));
    m_bufferPos += run;
    m_bufferFill = m_bufferPos;
    m_position += run;
    done += run;
    // The run has already been added to done, so even a full count can hide a failed flush;
    // m_writeFailed carries that failure to Close.
    if (m_bufferPos >= static_cast<int>(m_bufferSize) && !FlushWriteBuffer()) break;
  }
  return done;
}

// Reads the bytes away instead of seeking, because a seek beyond the end succeeds while this
// returns how many bytes were really there.
int CKSPBufferedFile::Skip(int count) {
  if (!IsOpen() || m_writing) return -1;
  if (count <= 0) return 0;
  int done = 0;
  BYTE scratch[512];
  while (done < count) {
    int got = ReadBytes(scratch, std::min<int>(count - done, sizeof scratch));
    if (got <= 0) break;
    done += got;
  }
  return done;
}

// ---- Typed values ----

template <class T> BOOL CKSPBufferedFile::ReadValue(T* value) {
  T v{};
  int got = value ? ReadBytes(&v, sizeof(T)) : -1;
  if (value) *value = got == static_cast<int>(sizeof(T)) ? v : T{};
  return got == static_cast<int>(sizeof(T));
}

template <class T> BOOL CKSPBufferedFile::WriteValue(T value) {
  return WriteBytes(&value, sizeof(T)) == static_cast<int>(sizeof(T));
}

// A boolean takes four bytes in the file, and any value but zero is true. Those bytes are consumed
// even if value is null.
BOOL CKSPBufferedFile::ReadBool(BOOL* value) {
  uint32_t v = 0;
  BOOL ok = ReadValue(&v);
  if (value) *value = v != 0;
  return ok;
}

BOOL CKSPBufferedFile::ReadBool(bool* value) {
  uint32_t v = 0;
  BOOL ok = ReadValue(&v);
  if (value) *value = v != 0;
  return ok;
}

// Stops at the first failure, so x may already hold a new value when the result is FALSE.
BOOL CKSPBufferedFile::ReadPair(POINT* value) {
  return value && ReadDWord(&value->x) && ReadDWord(&value->y);
}
BOOL CKSPBufferedFile::ReadPair(SIZE* value) {
  return value && ReadDWord(&value->cx) && ReadDWord(&value->cy);
}
BOOL CKSPBufferedFile::ReadRect(RECT* value) {
  return value && ReadDWord(&value->left) && ReadDWord(&value->top) && ReadDWord(&value->right) &&
         ReadDWord(&value->bottom);
}

// long and int32_t are the same size on Windows but distinct types, so each has an overload;
// without them a call with a LONG field, as in ReadPair, would not compile.
BOOL CKSPBufferedFile::ReadDWord(uint32_t* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadDWord(int32_t* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadDWord(unsigned long* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadDWord(long* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadDWord(float* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadQWord(uint64_t* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadQWord(int64_t* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadQWord(double* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadWord(uint16_t* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadWord(int16_t* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadByte(uint8_t* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadByte(char* value) { return ReadValue(value); }
BOOL CKSPBufferedFile::ReadWideString(std::wstring* value) { return ReadCountedWideString(value); }
BOOL CKSPBufferedFile::ReadString(CString* value) { return ReadCountedString(value); }

// Stored as exactly 1 or 0, whatever nonzero value came in.
BOOL CKSPBufferedFile::WriteBool(BOOL value) { return WriteValue<uint32_t>(value ? 1 : 0); }
BOOL CKSPBufferedFile::WritePair(const POINT& value) { return WriteDWord(value.x) && WriteDWord(value.y); }
BOOL CKSPBufferedFile::WritePair(const SIZE& value) { return WriteDWord(value.cx) && WriteDWord(value.cy); }
// The order of the fields must match ReadRect.
BOOL CKSPBufferedFile::WriteRect(const RECT& value) {
  return WriteDWord(value.left) && WriteDWord(value.top) && WriteDWord(value.right) && WriteDWord(value.bottom);
}
BOOL CKSPBufferedFile::WriteDWord(uint32_t value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteDWord(int32_t value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteDWord(unsigned long value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteDWord(long value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteDWord(float value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteQWord(uint64_t value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteQWord(int64_t value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteQWord(double value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteWord(uint16_t value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteWord(int16_t value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteByte(uint8_t value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteByte(char value) { return WriteValue(value); }
BOOL CKSPBufferedFile::WriteWideString(const std::wstring& value) { return WriteCountedWideString(value); }
BOOL CKSPBufferedFile::WriteWideString(const wchar_t* value) { return WriteCountedWideChars(value); }
BOOL CKSPBufferedFile::WriteString(const char* value) { return WriteCountedString(value); }

// ---- Direct transfers and positions ----

int CKSPBufferedFile::ReadDirect(void* buffer, int count) {
  if (!IsOpen() || m_writing || !buffer) return -1;
  int start = m_position;
  // Seeking to the current position looks idle but is needed: after 10 bytes from a 4096-byte
  // buffer the handle may stand at 4096, and this puts it back to 10 and drops the read-ahead.
  if (Seek(start) != start) return -1;
  int got = count > 0 ? _read(m_handle, buffer, static_cast<unsigned>(count)) : 0;
  if (got <= 0) {
    m_eof = true;
    return got < 0 ? -1 : 0;
  }
  // Brings m_position and the end flag in line with the bytes that bypassed the buffer.
  if (Seek(start + got) < 0) return -1;
  return got;
}

int CKSPBufferedFile::WriteDirect(const void* buffer, int count) {
  if (!IsOpenForWriting() || !buffer) return -1;
  // Pending bytes must go out first, or they would land after the direct ones.
  if (!Flush()) return -1;
  int start = m_position;
  int written = count > 0 ? _write(m_handle, buffer, static_cast<unsigned>(count)) : 0;
  if (written != count) m_writeFailed = true;
  if (written < 1) return written;
  if (Seek(start + written) < 0) return -1;
  return written;
}

int CKSPBufferedFile::Tell() const { return IsOpen() ? m_position : -1; }

int CKSPBufferedFile::Reposition(int origin, long offset) {
  if (!IsOpen()) return -1;
  if (!Flush()) return -1;  // the pending bytes stay, and so does the failure
  // What was read ahead belongs to the old place. Dropping it makes the next read fetch from the
  // new one.
  DiscardReadBuffer();
  long at = _lseek(m_handle, offset, origin);
  if (at < 0) return -1;
  m_position = static_cast<int>(at);
  m_eof = !m_writing && _eof(m_handle) == 1;
  return m_position;
}

int CKSPBufferedFile::Seek(int offset) { return Reposition(SEEK_SET, offset); }
// Reposition flushes first, so the end includes the bytes that were still pending.
int CKSPBufferedFile::SeekFromEnd(int offset) { return Reposition(SEEK_END, offset); }
int CKSPBufferedFile::SeekRelative(int offset) {
  // Relative to where the caller is, not to the handle, which reads ahead.
  return IsOpen() ? Reposition(SEEK_SET, static_cast<long>(m_position) + offset) : -1;
}
// On a closed file this stores -1, which makes ReturnToMark fail. Without a call the mark is 0,
// the start of the file.
void CKSPBufferedFile::SetMark() { m_mark = Tell(); }
int CKSPBufferedFile::ReturnToMark() { return m_mark < 0 ? -1 : Seek(m_mark); }
CString CKSPBufferedFile::GetFileName() const { return m_name; }

// Shows what is already buffered and neither reads from the file nor advances. It gives null right
// after opening, and the pointer is good until the next read or seek.
const BYTE* CKSPBufferedFile::PeekReadBuffer(int* count) const {
  if (count) *count = 0;
  if (!IsOpenForReading() || !m_buffer || m_bufferPos < 0 || m_bufferPos >= m_bufferFill) return nullptr;
  if (count) *count = m_bufferFill - m_bufferPos;
  return m_buffer.get() + m_bufferPos;
}

// Measured from the caller's position, so unread buffered bytes count as remaining. A position
// beyond the end gives 0 and not a negative number.
int64_t CKSPBufferedFile::RemainingBytes() const {
  if (!IsOpen()) return 0;
  int64_t length = _filelengthi64(m_handle);
  return length > m_position ? length - m_position : 0;
}

BOOL CKSPBufferedFile::IsEOF() const {
  return IsOpenForReading() && m_eof && (m_bufferPos < 0 || m_bufferPos >= m_bufferFill);
}

// ---- Strings ----

std::unique_ptr<char[]> CKSPBufferedFile::ReadNewString() {
  uint32_t count = 0;
  // The limit is checked before allocating, so a damaged count cannot ask for a huge block or make
  // count + 1 wrap to zero.
  if (!ReadDWord(&count) || count == 0 || count >= kMaxStoredStringLength) return nullptr;
  std::unique_ptr<char[]> text(new (std::nothrow) char[count + 1]);
  if (!text) return nullptr;
  if (ReadBytes(text.get(), static_cast<int>(count)) != static_cast<int>(count)) return nullptr;
  text[count] = '\0';
  return text;
}

BOOL CKSPBufferedFile::ReadCountedString(CString* value) {
  if (value) value->Empty();
  uint32_t count = 0;
  if (!ReadDWord(&count) || count >= kMaxStoredStringLength) return FALSE;
  // An empty string is a valid value and consists of the count alone.
  if (count == 0) return TRUE;
  std::unique_ptr<char[]> text(new (std::nothrow) char[count + 1]);
  if (!text) return FALSE;
  if (ReadBytes(text.get(), static_cast<int>(count)) != static_cast<int>(count)) return FALSE;
  text[count] = '\0';  // a zero byte inside cuts the string there
  if (value) *value = text.get();
  return TRUE;
}

BOOL CKSPBufferedFile::WriteCountedString(const char* value) {
  size_t length = value ? std::strlen(value) : 0;
  // What could not be read back must not be written.
  if (length >= kMaxStoredStringLength) return FALSE;
  // The count leaves out the terminator, which is not stored: "abc" becomes 03 00 00 00 61 62 63.
  if (!WriteDWord(static_cast<uint32_t>(length))) return FALSE;
  return length == 0 || WriteBytes(value, static_cast<int>(length)) == static_cast<int>(length);
}

std::unique_ptr<wchar_t[]> CKSPBufferedFile::ReadNewWideString() {
  uint32_t count = 0;
  if (!ReadDWord(&count) || count == 0 || count >= kMaxStoredStringLength) return nullptr;
  std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[count + 1]);
  if (!text) return nullptr;
  // The stored count is in characters, so 5 of them take 10 bytes on Windows.
  int bytes = static_cast<int>(count * sizeof(wchar_t));
  if (ReadBytes(text.get(), bytes) != bytes) return nullptr;
  text[count] = L'\0';
  return text;
}

BOOL CKSPBufferedFile::ReadCountedWideString(std::wstring* value) {
  if (value) value->clear();
  uint32_t count = 0;
  if (!ReadDWord(&count) || count >= kMaxStoredStringLength) return FALSE;
  if (count == 0) return TRUE;
  std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[count + 1]);
  if (!text) return FALSE;
  int bytes = static_cast<int>(count * sizeof(wchar_t));
  if (ReadBytes(text.get(), bytes) != bytes) return FALSE;
  text[count] = L'\0';
  if (value) *value = text.get();
  return TRUE;
}

BOOL CKSPBufferedFile::WriteCountedWideString(const std::wstring& value) {
  // Going through c_str ends the text at the first zero character inside it, just as the reader
  // does.
  return WriteCountedWideChars(value.c_str());
}

BOOL CKSPBufferedFile::WriteCountedWideChars(const wchar_t* value) {
  size_t count = value ? std::wcslen(value) : 0;
  if (count >= kMaxStoredStringLength) return FALSE;
  if (!WriteDWord(static_cast<uint32_t>(count))) return FALSE;
  int bytes = static_cast<int>(count * sizeof(wchar_t));
  return count == 0 || WriteBytes(value, bytes) == bytes;
}

BOOL CKSPBufferedFile::ReadStringArray(CStringArray* values) {
  if (values) values->RemoveAll();
  int32_t count = 0;
  if (!ReadDWord(&count)) return FALSE;
  // Entries are appended one by one, so a count larger than the data ends
  // at the first short read without allocating for it.
  for (int32_t i = 0; i < count; ++i) {
    CString text;
    // On failure the strings read so far stay in the array, so the result has to be checked before
    // using it.
    if (!ReadCountedString(&text)) return FALSE;
    if (values) values->Add(text);
  }
  return TRUE;
}

BOOL CKSPBufferedFile::WriteStringArray(const CStringArray& values) {
  if (!WriteDWord(static_cast<uint32_t>(values.GetSize()))) return FALSE;
  for (int i = 0; i < values.GetSize(); ++i)
    if (!WriteCountedString(values[i])) return FALSE;
  return TRUE;
}

// The layout is a four-byte count followed by eight bytes for each pair, as WritePairArray stores
// it.
BOOL CKSPBufferedFile::ReadPairArray(CArray<POINT, const POINT&>* values) {
  if (values) values->RemoveAll();
  int32_t count = 0;
  if (!ReadDWord(&count)) return FALSE;
  for (int32_t i = 0; i < count; ++i) {
    POINT pair{};
    if (!ReadPair(&pair)) return FALSE;
    if (values) values->Add(pair);
  }
  return TRUE;
}

BOOL CKSPBufferedFile::WritePairArray(const CArray<POINT, const POINT&>& values) {
  if (!WriteDWord(static_cast<uint32_t>(values.GetSize()))) return FALSE;
  for (int i = 0; i < values.GetSize(); ++i)
    if (!WritePair(values[i])) return FALSE;
  return TRUE;
}

// Writes the bare characters without count or terminator, so ReadString cannot read them back.
// Null or empty text succeeds and writes nothing.
BOOL CKSPBufferedFile::WriteText(const char* text) {
  size_t length = text ? std::strlen(text) : 0;
  if (length == 0) return TRUE;
  if (length > 0x7FFFFFFF) return FALSE;
  return WriteBytes(text, static_cast<int>(length)) == static_cast<int>(length);
}

BOOL CKSPBufferedFile::WriteQuotedText(const char* text) {
  return WriteText(FormatString("\"%s\"", text ? text : ""));
}

BOOL CKSPBufferedFile::WriteZeros(int count) {
  for (int i = 0; i < count; ++i)
    if (!PutBufferedByte(0)) return FALSE;
  return TRUE;
}

// ---- Blocks ----

BOOL CKSPBufferedFile::ReadSizedBlock(void* buffer, UINT size) {
  uint32_t stored = 0;
  if (!buffer || !ReadDWord(&stored)) return FALSE;
  if (stored == size) return ReadBytes(buffer, static_cast<int>(size)) == static_cast<int>(size);
  if (stored < size) {
    // Cleared before reading, so the fields missing from a shorter block are zero.
    std::memset(buffer, 0, size);
    return ReadBytes(buffer, static_cast<int>(stored)) == static_cast<int>(stored);
  }
  if (ReadBytes(buffer, static_cast<int>(size)) != static_cast<int>(size)) return FALSE;
  // Skip what a newer writer appended; a size beyond the file ends short.
  uint64_t rest = static_cast<uint64_t>(stored) - size;
  if (rest > static_cast<uint64_t>(RemainingBytes())) {
    Skip(static_cast<int>(RemainingBytes()));
    return FALSE;
  }
  return Skip(static_cast<int>(rest)) == static_cast<int>(rest);
}

BOOL CKSPBufferedFile::WriteSizedBlock(const void* buffer, UINT size) {
  if (!buffer && size) return FALSE;
  // The size is checked before the count is written, so a block that is too large leaves no stray
  // count in the file.
  if (size > 0x7FFFFFFF || !WriteDWord(static_cast<uint32_t>(size))) return FALSE;
  return size == 0 || WriteBytes(buffer, static_cast<int>(size)) == static_cast<int>(size);
}

std::unique_ptr<BYTE[]> CKSPBufferedFile::ReadNewBlock(int count) {
  if (count < 1 || !IsOpenForReading()) return nullptr;
  // Never allocate for bytes the file does not hold.
  if (static_cast<int64_t>(count) > RemainingBytes()) {
    // Moving to the end makes further reads fail too, instead of taking the rest of a damaged
    // block for other values.
    Skip(static_cast<int>(RemainingBytes()));
    return nullptr;
  }
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[static_cast<size_t>(count)]);
  if (!block) return nullptr;
  if (ReadBytes(block.get(), count) != count) return nullptr;
  return block;
}

// Consumes the bytes whether or not they match. A count below 1 matches without reading.
BOOL CKSPBufferedFile::CompareBytes(const void* expected, int count) {
  if (count < 1) return TRUE;
  if (!expected) return FALSE;
  std::unique_ptr<BYTE[]> got = ReadNewBlock(count);
  return got && std::memcmp(got.get(), expected, static_cast<size_t>(count)) == 0;
}

std::unique_ptr<BYTE[]> CKSPBufferedFile::ReadNewCountedBlock(UINT* size) {
  if (size) *size = 0;
  uint32_t count = 0;
  // The upper limit keeps the cast to int below from turning negative.
  if (!ReadDWord(&count) || count == 0 || count > 0x7FFFFFFF) return nullptr;
  std::unique_ptr<BYTE[]> block = ReadNewBlock(static_cast<int>(count));
  if (block && size) *size = count;
  return block;
}

BOOL CKSPBufferedFile::WriteCountedBlock(const void* buffer, UINT size) {
  // Null or empty data is stored as a zero count, for which ReadNewCountedBlock returns null.
  if (!buffer || size == 0) return WriteDWord(static_cast<uint32_t>(0));
  return WriteSizedBlock(buffer, size);
}

// ---- Headers ----

BOOL CKSPBufferedFile::ReadHeader(uint64_t* identifier, UINT* version) {
  uint64_t id = 0;
  uint32_t ver = 0;
  if (!ReadQWord(&id)) {
    AssignLastErrorText(Translate("Invalid file specified (unable to read file identifier)."));
    return FALSE;
  }
  if (identifier) *identifier = id;
  if (!ReadDWord(&ver)) {
    AssignLastErrorText(Translate("Invalid file specified (unable to read file version)."));
    return FALSE;
  }
  if (version) *version = ver;
  return TRUE;
}

BOOL CKSPBufferedFile::CheckHeader(uint64_t expected, UINT highestVersion, uint64_t* identifier, UINT* version) {
  uint64_t id = 0;
  UINT ver = 0;
  BOOL read = ReadHeader(&id, &ver);
  // Both results are handed out before the checks, so a caller can see what a rejected file
  // contained; a part that could not be read is 0.
  if (identifier) *identifier = id;
  if (version) *version = ver;
  if (!read) return FALSE;
  // Tested before the version, because a version number means nothing in a file of another type.
  if (id != expected) {
    AssignLastErrorText(Translate("A invalid file type was specified (the file did not contain the proper file identifier)"));
    return FALSE;
  }
  // Unsigned: a version of 0x80000000 or more is newer, not older.
  if (ver > highestVersion) {
    AssignLastErrorText(FormatTranslated("An unsupported version (version = %08lX) was detected in the specified file",
                                         static_cast<unsigned long>(ver)));
    return FALSE;
  }
  return TRUE;
}

BOOL CKSPBufferedFile::CheckHeader(uint64_t expected, UINT highestVersion, uint32_t* identifier, UINT* version) {
  uint64_t id = 0;
  BOOL ok = CheckHeader(expected, highestVersion, &id, version);
  // The comparison used all 64 bits; just the result is cut to the low half, so 0x1122334455667788
  // is returned as 0x55667788.
  if (identifier) *identifier = static_cast<uint32_t>(id);
  return ok;
}

BOOL CKSPBufferedFile::WriteHeader(uint64_t identifier, UINT version) {
  if (!WriteQWord(identifier)) {
    AssignLastErrorText(Translate("Unable to write the file identifier."));
    return FALSE;
  }
  if (!WriteDWord(static_cast<uint32_t>(version))) {
    AssignLastErrorText(Translate("Unable to write the file version."));
    return FALSE;
  }
  return TRUE;
}

BOOL CKSPBufferedFile::WriteFormatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString text = FormatStringV(format ? format : "", args);
  va_end(args);
  // A text file gets the bare characters, and a binary file gets a counted string that ReadString
  // can read back.
  return m_textMode ? WriteText(text) : WriteString(text);
}

// Zero means either an empty file or one that could not be queried.
UINT GetFileSizeByName(const char* path) {
  struct _stat64 status;
  if (!path || _stat64(path, &status) != 0) return 0;
  return static_cast<UINT>(status.st_size);
}
