// Reference-counted handles over the interfaces that KxLib.dll hands out.
// A call on an empty handle never reaches the library: it records E_POINTER as
// the library's current error and gives an empty result, so a chain of calls
// on a failed handle ends in empty results and one readable error.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "framework/CString.h"
#include "kxlib/KxLib.h"

class COleDateTime;

namespace Kx {

// Records E_POINTER for a call on an empty handle.
void ReportEmptyHandle();

template <class I>
IUnknown* AsUnknown(I* p) { return static_cast<IUnknown*>(p); }

template <class I>
class Handle {
public:
  Handle() = default;
  explicit Handle(I* p) : m_p(p) { AddRef(); }
  Handle(const Handle& other) : m_p(other.m_p) { AddRef(); }
  Handle(Handle&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  virtual ~Handle() { Release(); }

  Handle& operator=(const Handle& other) {
    if (other.m_p != m_p) {
      Release();
      m_p = other.m_p;
      AddRef();
    }
    return *this;
  }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      if (other.m_p == m_p) {
        other.Release();
        other.m_p = nullptr;
      } else {
        Release();
        m_p = std::exchange(other.m_p, nullptr);
      }
    }
    return *this;
  }

  I* Get() const { return m_p; }
  bool IsEmpty() const { return m_p == nullptr; }
  bool operator!=(const I* p) const { return m_p != p; }
  // Every library call that hands out an interface fills a handle this way.
  I** ReleaseAndGetAddressOf() {
    Release();
    m_p = nullptr;
    return &m_p;
  }

protected:
  // The pointer, or null after recording E_POINTER.
  I* Checked() const {
    if (!m_p) ReportEmptyHandle();
    return m_p;
  }

private:
  void AddRef() { if (m_p) AsUnknown(m_p)->AddRef(); }
  void Release() { if (m_p) AsUnknown(m_p)->Release(); }

  I* m_p = nullptr;
};

// Stands for C's indexed access to values of type T; no state of its own.
template <class C, class T>
class RandomAccessCollection {};

// A library string record, owned; null means the empty text.
class String {
public:
  String() = default;
  explicit String(const char* text);
  String(const String&) = delete;
  String& operator=(const String&) = delete;
  String(String&& other) noexcept : m_record(std::exchange(other.m_record, nullptr)) {}
  String& operator=(String&& other) noexcept;
  ~String();

  static String Adopt(StringRecord* record);
  StringRecord* Get() const { return m_record; }
  StringRecord** ReleaseAndGetAddressOf();
  bool IsEmpty() const { return !m_record || m_record->length == 0; }
  uint32_t GetLength() const { return m_record ? m_record->length : 0; }
  // The text up to its recorded length.
  CString ToCString() const;

private:
  StringRecord* m_record = nullptr;
};

// 100 ns units; the top two bits are flags, all bits set is "no date".
class DateTime {
public:
  static constexpr uint64_t kDay = 864000000000ull;
  static constexpr uint64_t kHour = 36000000000ull;
  static constexpr uint64_t kMinute = 600000000ull;
  static constexpr uint64_t kSecond = 10000000ull;

  DateTime() = default;
  explicit DateTime(uint64_t value) : m_value(value) {}

  uint64_t GetValue() const { return m_value; }
  uint64_t* GetAddress() { return &m_value; }
  bool IsNull() const { return m_value == NullDateTime; }
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  DateTime GetDate() const;
  // Null when the date is not valid.
  static DateTime FromOleDateTime(const ::COleDateTime& date, bool flag);

private:
  uint64_t Plain() const { return m_value & 0x3FFFFFFFFFFFFFFFull; }
  DateTimeParts Parts() const;

  uint64_t m_value = NullDateTime;
};

class Bitmap : public Handle<IBitmap> {
public:
  Bitmap() = default;
  explicit Bitmap(IBitmap* p) : Handle(p) {}
  // A new bitmap owning zeroed pixels (Kx_CreateBitmapFromMemory).
  Bitmap(uint32_t width, uint32_t height, uint32_t format, double xResolution, double yResolution);

  uint32_t GetFormat() const;
  uint32_t GetWidth() const;
  uint32_t GetHeight() const;
  double GetResolutionX() const;
  double GetResolutionY() const;
  void* GetPixels() const;
  uint32_t GetByteSize() const;
  Bitmap Convert(uint32_t format) const;
};

class EffectAPI : public Handle<IEffectAPI> {
public:
  EffectAPI() = default;
  explicit EffectAPI(IEffectAPI* p) : Handle(p) {}
};

class EffectFactory : public Handle<IEffectFactory> {
public:
  EffectFactory() = default;
  explicit EffectFactory(IEffectFactory* p) : Handle(p) {}
  // The library's factory (Kx_GetEffectFactory).
  static EffectFactory FromLibrary();

  Handle<IEffectAPI> GetEffectAPI() const;
  Bitmap FlipHorizontal(const Bitmap& bitmap) const;
  Bitmap FlipVertical(const Bitmap& bitmap) const;
  Bitmap Rotate(const Bitmap& bitmap, int32_t degrees) const;
  bool Invert(const Bitmap& bitmap, float amount) const;
};

class Error : public Handle<IError> {
public:
  // The current library error; empty when there is none.
  Error();
  explicit Error(IError* p) : Handle(p) {}

  HRESULT GetCode() const;
  // Null, and no error recorded, on an empty handle.
  String GetMessage() const;
};

class IniToken : public Handle<IUnknown> {
public:
  IniToken() = default;
  // Kx_Initialize with the flags.
  explicit IniToken(uint32_t flags);
};

namespace Dicom {

class Dataset;
class Element;
class Image;

class PresentationState : public Handle<IPresentationState> {
public:
  PresentationState() = default;
  explicit PresentationState(IPresentationState* p) : Handle(p) {}
};

class Element : public Handle<IElement>,
                public RandomAccessCollection<Element, String>,
                public RandomAccessCollection<Element, int64_t>,
                public RandomAccessCollection<Element, uint64_t>,
                public RandomAccessCollection<Element, double>,
                public RandomAccessCollection<Element, Dataset>,
                public RandomAccessCollection<Element, DateTime> {
public:
  Element() = default;
  explicit Element(IElement* p) : Handle(p) {}

  uint16_t GetVR() const;
  uint32_t GetCount() const;
  uint32_t GetValueKind() const;
  uint32_t GetTag() const;

  String GetString(uint32_t index) const;
  String GetFirstString() const;
  bool GetInt64(uint32_t index, int64_t* value) const;
  bool GetDouble(uint32_t index, double* value) const;
  std::optional<int64_t> GetFirstInt64() const;
  Dataset GetDataset(uint32_t index) const;
  Dataset GetFirstDataset() const;
  bool GetDate(uint32_t index, DateTime* value) const;
  bool GetTime(uint32_t index, DateTime* value) const;
  bool GetDateTime(uint32_t index, DateTime* value) const;
  DateTime GetFirstDate() const;
  DateTime GetFirstTime() const;
  DateTime GetFirstDateTime() const;

  bool SetCount(uint32_t count) const;
  bool SetStringAt(uint32_t index, const String& text) const;
  bool SetInt64(uint32_t index, int64_t value) const;
  bool SetDouble(uint32_t index, double value) const;
  bool SetInt32(int32_t value) const;
  bool SetUInt32(uint32_t value) const;
  bool SetDataset(uint32_t index, const Dataset& item) const;
  bool SetDate(uint32_t index, const DateTime& value) const;
  bool SetTime(uint32_t index, const DateTime& value) const;
  void Clear() const;

  bool HasValue() const;
  Element Clone() const;

private:
  bool ParseAt(uint32_t index, uint32_t kind, DateTime* value) const;
  bool FormatAt(uint32_t index, uint32_t kind, const DateTime& value) const;
};

class Image : public Handle<IImage>, public RandomAccessCollection<Image, Bitmap> {
public:
  Image() = default;
  explicit Image(IImage* p) : Handle(p) {}

  uint32_t GetFormat() const;
  uint32_t GetFrameCount() const;
  PresentationState GetPresentationState() const;
  Bitmap GetFrame(uint32_t index, const PresentationState& state, uint32_t flags) const;
  Bitmap GetFrame(uint32_t index) const;
  bool SetFrame(uint32_t index, const Bitmap& bitmap) const;
};

class Class : public Handle<IClass> {
public:
  Class() = default;
  explicit Class(IClass* p) : Handle(p) {}
};

class Dataset : public Handle<IDataset>, public RandomAccessCollection<Dataset, Element> {
public:
  // A new empty dataset (Kx_CreateDicomDataset).
  Dataset();
  // An empty handle.
  Dataset(std::nullptr_t) {}
  explicit Dataset(IDataset* p) : Handle(p) {}
  // A new dataset initialised for the class; kept whatever the class gives.
  Dataset(const String& sopClassUid, uint32_t flags);

  uint32_t GetCount() const;
  Element GetAt(uint32_t index) const;
  Element GetElement(uint32_t tag) const;
  Element AddElement(uint32_t tag) const;
  Element RemoveElement(uint32_t tag) const;
  bool PutElement(const Element& element) const;
  bool Reset() const;
  Image GetImage() const;
  Image CreateImage(uint32_t width, uint32_t height, uint32_t format, double xResolution,
                    double yResolution) const;
  bool GetStringAt(uint32_t tag, uint32_t index, String* text) const;
  bool SetFirstString(uint32_t tag, const String& text) const;
};

// The class's InitializeDataset; false, with no error, for an unknown class.
bool InitializeDatasetForClass(const Dataset& dataset, const String& sopClassUid, uint32_t flags);

}  // namespace Dicom

static_assert(sizeof(Handle<IUnknown>) == 8, "the host reads a handle as vtable and pointer");
static_assert(sizeof(Dicom::Dataset) == 8 && sizeof(Dicom::Element) == 8 && sizeof(Dicom::Image) == 8);
static_assert(sizeof(Bitmap) == 8 && sizeof(Error) == 8 && sizeof(IniToken) == 8);
static_assert(sizeof(String) == 4);

}  // namespace Kx

// The current library error as text: its message, or its code with "%d".
CString GetKxErrorText();
bool IsGrayPixelFormat(uint32_t format);
// Bits per pixel of a library pixel format (samples x bits per sample).
uint32_t PixelFormatBitsPerPixel(uint32_t format);
