// Buffered little-endian binary and text file: the one way the module reads
// and writes its files. Numbers are stored at full width with no padding, a
// boolean as 4 bytes, a string as a u32 byte count and the bytes, a sized
// record as a u32 size and the bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/CString.h"
#include "framework/Collections.h"

// Every open in the module lets other processes read and write meanwhile.
constexpr int kShareDenyNone = 0x40;
// The buffer size every user of the class passes.
constexpr UINT kDefaultFileBufferSize = 51200;
// Strings of this many bytes or more are neither read nor written.
constexpr UINT kMaxStoredStringLength = 0x10000;

class CKSPBufferedFile {
public:
  explicit CKSPBufferedFile(UINT bufferSize = kDefaultFileBufferSize);
  virtual ~CKSPBufferedFile();
  CKSPBufferedFile(const CKSPBufferedFile&) = delete;
  CKSPBufferedFile& operator=(const CKSPBufferedFile&) = delete;

  // Opening: each closes a file that is still open first.
  virtual BOOL OpenRead(const char* path, int sharing = kShareDenyNone);
  virtual BOOL OpenWrite(const char* path, int sharing = kShareDenyNone, BOOL truncate = TRUE);
  virtual BOOL OpenAppend(const char* path, int sharing = kShareDenyNone);
  // Text mode: CR LF in the file is LF in memory.
  virtual BOOL OpenReadText(const char* path, int sharing = kShareDenyNone);
  virtual BOOL OpenWriteText(const char* path, int sharing = kShareDenyNone, BOOL truncate = TRUE);
  virtual BOOL OpenAppendText(const char* path, int sharing = kShareDenyNone);

  virtual BOOL IsOpen() const;
  virtual BOOL IsOpenForReading() const;
  virtual BOOL IsOpenForWriting() const;
  virtual BOOL IsAppending() const;
  virtual BOOL FileExisted() const;
  // True when nothing was open; otherwise whether every byte written since
  // the open reached the file and the close itself went through.
  virtual BOOL Close();
  virtual BOOL Flush();
  virtual void DiscardReadBuffer();
  virtual int Skip(int count);

  // Typed reads: true when every byte came.
  virtual BOOL ReadBool(BOOL* value);
  virtual BOOL ReadBool(bool* value);
  virtual BOOL ReadPair(POINT* value);
  virtual BOOL ReadPair(SIZE* value);
  virtual BOOL ReadRect(RECT* value);
  virtual BOOL ReadDWord(uint32_t* value);
  virtual BOOL ReadDWord(int32_t* value);
  virtual BOOL ReadDWord(unsigned long* value);
  virtual BOOL ReadDWord(long* value);
  virtual BOOL ReadDWord(float* value);
  virtual BOOL ReadQWord(uint64_t* value);
  virtual BOOL ReadQWord(int64_t* value);
  virtual BOOL ReadQWord(double* value);
  virtual BOOL ReadWord(uint16_t* value);
  virtual BOOL ReadWord(int16_t* value);
  virtual BOOL ReadByte(uint8_t* value);
  virtual BOOL ReadByte(char* value);
  virtual BOOL ReadWideString(std::wstring* value);
  virtual BOOL ReadString(CString* value);
  // The count read; 0 for count 0; -1 when closed, writing or buffer null.
  virtual int ReadBytes(void* buffer, int count);

  // Typed writes: true when every byte went out.
  virtual BOOL WriteBool(BOOL value);
  virtual BOOL WritePair(const POINT& value);
  virtual BOOL WritePair(const SIZE& value);
  virtual BOOL WriteRect(const RECT& value);
  virtual BOOL WriteDWord(uint32_t value);
  virtual BOOL WriteDWord(int32_t value);
  virtual BOOL WriteDWord(unsigned long value);
  virtual BOOL WriteDWord(long value);
  virtual BOOL WriteDWord(float value);
  virtual BOOL WriteQWord(uint64_t value);
  virtual BOOL WriteQWord(int64_t value);
  virtual BOOL WriteQWord(double value);
  virtual BOOL WriteWord(uint16_t value);
  virtual BOOL WriteWord(int16_t value);
  virtual BOOL WriteByte(uint8_t value);
  virtual BOOL WriteByte(char value);
  virtual BOOL WriteWideString(const std::wstring& value);
  virtual BOOL WriteWideString(const wchar_t* value);
  virtual BOOL WriteString(const char* value);
  // The count written; 0 for count 0; -1 when closed, reading or buffer null.
  virtual int WriteBytes(const void* buffer, int count);

  // Unbuffered transfers at the logical position, for large blocks.
  virtual int ReadDirect(void* buffer, int count);
  virtual int WriteDirect(const void* buffer, int count);

  virtual int Tell() const;
  virtual int Seek(int offset);
  virtual int SeekFromEnd(int offset);
  virtual int SeekRelative(int offset);
  virtual void SetMark();
  virtual int ReturnToMark();
  virtual CString GetFileName() const;
  // The unread bytes of the read buffer, or null when there are none.
  virtual const BYTE* PeekReadBuffer(int* count) const;

  // Strings: a count of kMaxStoredStringLength or more fails the read, with
  // the count consumed and the bytes not.
  virtual std::unique_ptr<char[]> ReadNewString();
  virtual BOOL ReadCountedString(CString* value);
  virtual BOOL WriteCountedString(const char* value);
  virtual std::unique_ptr<wchar_t[]> ReadNewWideString();
  virtual BOOL ReadCountedWideString(std::wstring* value);
  virtual BOOL WriteCountedWideString(const std::wstring& value);
  virtual BOOL WriteCountedWideChars(const wchar_t* value);
  virtual BOOL ReadStringArray(CStringArray* values);
  virtual BOOL WriteStringArray(const CStringArray& values);
  virtual BOOL ReadPairArray(CArray<POINT, const POINT&>* values);
  virtual BOOL WritePairArray(const CArray<POINT, const POINT&>& values);
  virtual BOOL WriteText(const char* text);
  virtual BOOL WriteQuotedText(const char* text);
  virtual BOOL WriteZeros(int count);

  // Sized records: the shorter of the stored and the expected size is read,
  // the rest of the buffer zero-filled or the rest of the record skipped.
  virtual BOOL ReadSizedBlock(void* buffer, UINT size);
  virtual BOOL WriteSizedBlock(const void* buffer, UINT size);
  virtual std::unique_ptr<BYTE[]> ReadNewBlock(int count);
  virtual BOOL CompareBytes(const void* expected, int count);
  // A u32 count and the bytes; null for count 0 or a count the file cannot hold.
  virtual std::unique_ptr<BYTE[]> ReadNewCountedBlock(UINT* size);
  virtual BOOL WriteCountedBlock(const void* buffer, UINT size);

  // File header: an 8-byte identifier and a u32 version. These set the
  // last-error text when they fail.
  virtual BOOL CheckHeader(uint64_t expected, UINT highestVersion, uint32_t* identifier, UINT* version);
  virtual BOOL CheckHeader(uint64_t expected, UINT highestVersion, uint64_t* identifier, UINT* version);
  virtual BOOL ReadHeader(uint64_t* identifier, UINT* version);
  virtual BOOL WriteHeader(uint64_t identifier, UINT version);

  // Text mode: the bytes alone; binary mode: a counted string.
  virtual BOOL WriteFormatted(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
  virtual BOOL IsEOF() const;

protected:
  virtual void Init(UINT bufferSize);
  virtual BOOL FlushWriteBuffer();
  virtual void FillReadBuffer();
  virtual BOOL GetBufferedByte(BYTE* value);
  virtual BOOL PutBufferedByte(BYTE value);

private:
  BOOL Open(const char* path, int flags, int sharing, bool writing, bool text, bool append);
  int Reposition(int origin, long offset);
  // Bytes that may still come: the file's length beyond the logical position.
  int64_t RemainingBytes() const;
  template <class T> BOOL ReadValue(T* value);
  template <class T> BOOL WriteValue(T value);

  int m_handle = -1;
  bool m_writing = false;
  std::unique_ptr<BYTE[]> m_buffer;
  UINT m_bufferSize = 0;
  int m_bufferPos = -1;
  int m_bufferFill = 0;
  int m_position = 0;
  bool m_textMode = false;
  bool m_append = false;
  bool m_existed = false;
  CString m_name;
  int m_mark = 0;
  bool m_eof = false;
  // A write to the handle fell short since the open; Close then fails.
  bool m_writeFailed = false;
};

// Size of the named file; 0 when it has no status.
UINT GetFileSizeByName(const char* path);
