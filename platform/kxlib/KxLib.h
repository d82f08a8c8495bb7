// KxLib: strings, errors, date-time values, bitmaps, image effects, DICOM
// classes and datasets. A plain Win32 DLL with reference-counted interfaces;
// every status is an HRESULT (negative = failure), and a failing call leaves
// its reason as the calling thread's current error (Kx_GetError).
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>

#if defined(KXLIB_BUILD)
#define KXAPI extern "C" __declspec(dllexport) HRESULT __stdcall
#else
#define KXAPI extern "C" __declspec(dllimport) HRESULT __stdcall
#endif

namespace Kx {

// A library string: the text is NUL-terminated, length excludes the NUL.
struct StringRecord {
  char* text;
  uint32_t length;
};
static_assert(sizeof(StringRecord) == 8 && offsetof(StringRecord, length) == 4);

// 100 ns units since midnight of 1 January 1601; bits 62 and 63 carry the
// parts record's flag; all bits set is the null value.
using DateTimeValue = uint64_t;
constexpr DateTimeValue NullDateTime = ~0ull;

enum DateTimeKind : uint32_t {
  DateTimeKindDate = 2,      // DA: YYYYMMDD
  DateTimeKindTime = 3,      // TM: HHMMSS[.FFFFFF]
  DateTimeKindDateTime = 4,  // DT: YYYYMMDD[HHMMSS[.FFFFFF]]
};

struct DateTimeParts {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t reserved;  // always 0
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint16_t milliseconds;
  uint8_t flag;  // 0 or 1
  uint8_t padding;
};
static_assert(sizeof(DateTimeParts) == 12);
static_assert(offsetof(DateTimeParts, hour) == 5 && offsetof(DateTimeParts, milliseconds) == 8 &&
              offsetof(DateTimeParts, flag) == 10);

// Pixel-format codes: bits 0-7 bits per sample, 8-11 sample kind (1 = floating
// point), 12-15 samples per pixel, 16-19 colour model (1 grey, 3 colour), bit 20
// red-first sample order (clear: blue first, as in a DIB).
enum PixelFormat : uint32_t {
  PixelFormatGray8 = 0x11008,
  PixelFormatGray16 = 0x11010,
  PixelFormatGrayFloat = 0x11120,
  PixelFormatGrayDouble = 0x11140,
  PixelFormatBgr24 = 0x33008,
  PixelFormatRgb24 = 0x133008,
  PixelFormatBgr48 = 0x33010,
  PixelFormatRgb48 = 0x133010,
  PixelFormatBgra32 = 0x34008,
  PixelFormatRgba32 = 0x134008,
  PixelFormatBgra64 = 0x34010,
  PixelFormatRgba64 = 0x134010,
  PixelFormatRgbFloat = 0x133120,
  PixelFormatRgbaFloat = 0x134120,
  PixelFormatRgbDouble = 0x133140,
};

// Value kinds of an element, fixed by its VR.
enum ValueKind : uint32_t {
  ValueKindNone = 0,
  ValueKindText = 1,
  ValueKindSigned = 2,
  ValueKindUnsigned = 3,
  ValueKindReal = 4,
  ValueKindSequence = 5,
  ValueKindBinary = 6,        // OB, OW, OF, OD, OL, OV, UN: one value per unit
  ValueKindEncapsulated = 7,  // compressed pixel data: one value per fragment
};

// Frame rendering flags of IImage::GetFrame with a presentation state.
enum RenderFlags : uint32_t {
  RenderRescale = 1,          // modality rescale slope and intercept
  RenderWindow = 2,           // VOI window centre and width
  RenderPresentationLut = 4,  // 8-bit display values, INVERSE shape applied
  RenderPhotometric = 8,      // MONOCHROME1 shown inverted
  RenderClamp = 16,           // clamp rather than wrap out-of-range values
};

// IClass::InitializeDataset flags.
enum ClassFlags : uint32_t {
  ClassAddType2 = 2,  // the IOD's Type 2 attributes as empty elements
};

struct IError : IUnknown {
  virtual HRESULT __stdcall GetCode() = 0;
  virtual HRESULT __stdcall GetMessage(StringRecord** message) = 0;
};

// Rows top-down, without padding.
struct IBitmap : IUnknown {
  virtual uint32_t __stdcall GetFormat() = 0;
  virtual uint32_t __stdcall GetWidth() = 0;
  virtual uint32_t __stdcall GetHeight() = 0;
  virtual double __stdcall GetResolutionX() = 0;  // dots per inch
  virtual double __stdcall GetResolutionY() = 0;
  virtual void* __stdcall GetPixels() = 0;
};

struct IEffectAPI : IUnknown {
  virtual HRESULT __stdcall Invert(IBitmap* bitmap, float amount) = 0;
  virtual HRESULT __stdcall FlipHorizontal(IBitmap* bitmap, IBitmap** result) = 0;
  virtual HRESULT __stdcall FlipVertical(IBitmap* bitmap, IBitmap** result) = 0;
  // Whole quarter turns; a positive angle turns clockwise.
  virtual HRESULT __stdcall Rotate(IBitmap* bitmap, int32_t degrees, IBitmap** result) = 0;
};

struct IEffectFactory : IUnknown {};

namespace Dicom {

struct IDataset;
struct IImage;

struct IElement : IUnknown {
  virtual uint16_t __stdcall GetVR() = 0;  // first letter in the low byte
  virtual uint32_t __stdcall GetCount() = 0;
  virtual uint32_t __stdcall GetValueKind() = 0;
  virtual HRESULT __stdcall GetInt64(uint32_t index, int64_t* value) = 0;
  virtual HRESULT __stdcall GetString(uint32_t index, StringRecord** value) = 0;
  virtual HRESULT __stdcall GetDouble(uint32_t index, double* value) = 0;
  virtual HRESULT __stdcall GetDataset(uint32_t index, IDataset** item) = 0;
  virtual HRESULT __stdcall SetCount(uint32_t count) = 0;
  virtual HRESULT __stdcall SetInt64(uint32_t index, int64_t value) = 0;
  virtual HRESULT __stdcall SetString(uint32_t index, const StringRecord* value) = 0;
  virtual HRESULT __stdcall SetDouble(uint32_t index, double value) = 0;
  virtual HRESULT __stdcall SetDataset(uint32_t index, IDataset* item) = 0;
  virtual HRESULT __stdcall Clear() = 0;
  virtual HRESULT __stdcall Clone(IElement** copy) = 0;
  virtual uint32_t __stdcall GetTag() = 0;
};

struct IPresentationState : IUnknown {
  // The window that rendering with RenderWindow applies; S_FALSE when none.
  virtual HRESULT __stdcall GetWindow(double* center, double* width) = 0;
  // S_OK when the presentation LUT shape is INVERSE, S_FALSE otherwise.
  virtual HRESULT __stdcall IsInverse() = 0;
};

struct IImage : IUnknown {
  virtual uint32_t __stdcall GetFormat() = 0;
  virtual HRESULT __stdcall GetPresentationState(IPresentationState** state) = 0;
  virtual uint32_t __stdcall GetFrameCount() = 0;
  virtual HRESULT __stdcall GetFrame(uint32_t index, IPresentationState* state, uint32_t flags,
                                     IBitmap** bitmap) = 0;
  // index == GetFrameCount() appends a frame.
  virtual HRESULT __stdcall SetFrame(uint32_t index, IBitmap* bitmap) = 0;
};

struct IDataset : IUnknown {
  virtual uint32_t __stdcall GetCount() = 0;
  virtual HRESULT __stdcall GetAt(uint32_t index, IElement** element) = 0;
  // S_FALSE and a null element when the tag is absent.
  virtual HRESULT __stdcall GetElement(uint32_t tag, IElement** element) = 0;
  virtual HRESULT __stdcall PutElement(IElement* element) = 0;
  // Gives the present element of the tag, or adds an empty one.
  virtual HRESULT __stdcall AddElement(uint32_t tag, uint32_t flags, IElement** element) = 0;
  virtual HRESULT __stdcall RemoveElement(uint32_t tag, IElement** removed) = 0;
  virtual HRESULT __stdcall Reset() = 0;
  virtual HRESULT __stdcall GetImage(IImage** image) = 0;
  // Writes the Image Pixel attributes and empties the pixel data; the pixel
  // encoding is the dataset's Transfer Syntax UID (0002,0010).
  virtual HRESULT __stdcall CreateImage(uint32_t width, uint32_t height, uint32_t format,
                                        double resolutionX, double resolutionY,
                                        IImage** image) = 0;
};

struct IClass : IUnknown {
  virtual HRESULT __stdcall InitializeDataset(IDataset* dataset, uint32_t flags) = 0;
};

}  // namespace Dicom
}  // namespace Kx

// Interface identifiers, for QueryInterface and __uuidof.
__CRT_UUID_DECL(Kx::IError, 0x5B0C1F6E, 0x8D1A, 0x4C5E, 0x9E, 0x47, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x01)
__CRT_UUID_DECL(Kx::IBitmap, 0x5B0C1F6E, 0x8D1A, 0x4C5E, 0x9E, 0x47, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x02)
__CRT_UUID_DECL(Kx::IEffectAPI, 0xCC315964, 0x25CB, 0x4E1E, 0x9A, 0x19, 0xA9, 0x3C, 0xDA, 0x06, 0xBC, 0x18)
__CRT_UUID_DECL(Kx::IEffectFactory, 0x5B0C1F6E, 0x8D1A, 0x4C5E, 0x9E, 0x47, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x03)
__CRT_UUID_DECL(Kx::Dicom::IElement, 0x5B0C1F6E, 0x8D1A, 0x4C5E, 0x9E, 0x47, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x10)
__CRT_UUID_DECL(Kx::Dicom::IPresentationState, 0x5B0C1F6E, 0x8D1A, 0x4C5E, 0x9E, 0x47, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x11)
__CRT_UUID_DECL(Kx::Dicom::IImage, 0x5B0C1F6E, 0x8D1A, 0x4C5E, 0x9E, 0x47, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x12)
__CRT_UUID_DECL(Kx::Dicom::IDataset, 0x5B0C1F6E, 0x8D1A, 0x4C5E, 0x9E, 0x47, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x13)
__CRT_UUID_DECL(Kx::Dicom::IClass, 0x5B0C1F6E, 0x8D1A, 0x4C5E, 0x9E, 0x47, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x14)

namespace Kx {
inline constexpr GUID IID_IEffectAPI = {0xCC315964, 0x25CB, 0x4E1E, {0x9A, 0x19, 0xA9, 0x3C, 0xDA, 0x06, 0xBC, 0x18}};
}

KXAPI Kx_Initialize(uint32_t flags, IUnknown** token);
KXAPI Kx_CreateString(const char* text, uint32_t length, Kx::StringRecord** string);
KXAPI Kx_AllocString(uint32_t length, Kx::StringRecord** string);
KXAPI Kx_FreeString(Kx::StringRecord* string);
KXAPI Kx_SetError(HRESULT code, const char* message);
KXAPI Kx_GetError(Kx::IError** error);
KXAPI Kx_CreateDicomDataset(Kx::Dicom::IDataset** dataset);
KXAPI Kx_LookupDicomClass(const Kx::StringRecord* sopClassUid, Kx::Dicom::IClass** dicomClass);
// source, when given, holds height rows of sourceStride bytes (0: packed rows).
KXAPI Kx_CreateBitmapFromMemory(uint32_t width, uint32_t height, uint32_t format,
                                double resolutionX, double resolutionY, const void* source,
                                uint32_t sourceStride, Kx::IBitmap** bitmap);
KXAPI Kx_ConvertBitmap(Kx::IBitmap* bitmap, uint32_t format, Kx::IBitmap** converted);
KXAPI Kx_GetEffectFactory(Kx::IEffectFactory** factory);
KXAPI Kx_ParseDateTime(const Kx::StringRecord* text, uint32_t kind, Kx::DateTimeValue* value);
KXAPI Kx_FormatDateTime(Kx::DateTimeValue value, uint32_t kind, Kx::StringRecord** text);
KXAPI Kx_MakeDateTime(const Kx::DateTimeParts* parts, Kx::DateTimeValue* value);
KXAPI Kx_GetDateTimeInfo(Kx::DateTimeValue value, Kx::DateTimeParts* parts);

// DICOM Part 10 files, for the host and for tests.
KXAPI Kx_WriteDicomFile(Kx::Dicom::IDataset* dataset, const char* path);
KXAPI Kx_ReadDicomFile(const char* path, Kx::Dicom::IDataset** dataset);
KXAPI Kx_ReadDicomMemory(const void* data, uint32_t size, Kx::Dicom::IDataset** dataset);
