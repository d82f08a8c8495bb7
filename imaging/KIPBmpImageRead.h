// Reader of 1-, 8- and 24-bit BMP files (uncompressed, or RLE8 for 8 bits)
// into a CKIPImage. The first row of the file becomes the bottom row of the
// image, also for a top-down file. Failures leave the code and text in the
// program-wide last-error text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"

class CKSPBufferedFile;

class CKIPBmpImage {
public:
  virtual ~CKIPBmpImage() = default;
};

class CKIPBmpImageRead : public CKIPBmpImage {
public:
  CKIPBmpImageRead() = default;
  ~CKIPBmpImageRead() override = default;
  virtual bool Read(const char* fileName, CKIPImage* dest, ImageProgressCallback progress);

  bool IsReadComplete() const { return m_readComplete != 0; }
  bool WasUserAborted() const { return m_userAborted != 0; }

  // The two headers of the last file, as read.
  struct FileHeader {
    uint16_t type;
    uint32_t fileSize;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t dataOffset;
  };
  struct InfoHeader {
    uint32_t size;
    uint32_t width;
    uint32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    uint32_t xPelsPerMeter;
    uint32_t yPelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
  };
  const FileHeader& GetFileHeader() const { return m_file; }
  const InfoHeader& GetInfoHeader() const { return m_info; }

private:
  bool ReadHeaders(CKSPBufferedFile& file, const char* fileName);
  bool CheckHeaders(const char* fileName, uint64_t fileSize);
  bool ReadColorTable(CKSPBufferedFile& file, const char* fileName, CKIPImage* dest);
  bool ReadRow(CKSPBufferedFile& file, const char* fileName, std::vector<BYTE>& row);
  bool DecodeRleRow(CKSPBufferedFile& file, const char* fileName, std::vector<BYTE>& row);

  FileHeader m_file = {};
  InfoHeader m_info = {};
  uint32_t m_readComplete = 0;
  uint32_t m_userAborted = 0;
  uint32_t m_bitsPerPixel = 0;
  uint32_t m_endOfBitmap = 0;
};
