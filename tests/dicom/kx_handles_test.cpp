/*
 * Verifies the reference-counting handles around the library's interfaces, and what calls on an
 * empty handle report. Two counting objects take the place of real ones, so the count can be
 * compared after each copy, move, assignment and release. Inner scopes end the handles before the
 * final count, which must be 0 again. Later tests use real library objects and the shared last
 * error, which they clear with Kx_SetError before the call under test.
 */
#include <gtest/gtest.h>

#include <new>
#include <utility>

#include "dicom/KxHandles.h"

namespace {

// Counts references exactly, so every handle operation can be checked.
class CountingObject : public IUnknown {
public:
  HRESULT __stdcall QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG __stdcall AddRef() override { return ++refs; }
  // The count reaching 0 does not delete the object, so the tests can keep it on the stack and
  // read refs afterwards.
  ULONG __stdcall Release() override { return --refs; }
  // Starts at 0, unlike a usual COM object, so the number is exactly that of the handles holding
  // it.
  ULONG refs = 0;
};

using UnknownHandle = Kx::Handle<IUnknown>;

// A dataset that only counts, for the named handles the host receives.
class CountingDataset : public Kx::Dicom::IDataset {
public:
  HRESULT __stdcall QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG __stdcall AddRef() override { return ++refs; }
  ULONG __stdcall Release() override { return --refs; }
  // The methods from here on are stubs: the test copies, moves and destroys handles without using
  // the dataset behind them.
  uint32_t __stdcall GetCount() override { return 0; }
  HRESULT __stdcall GetAt(uint32_t, Kx::Dicom::IElement**) override { return E_NOTIMPL; }
  HRESULT __stdcall GetElement(uint32_t, Kx::Dicom::IElement**) override { return E_NOTIMPL; }
  HRESULT __stdcall PutElement(Kx::Dicom::IElement*) override { return E_NOTIMPL; }
  HRESULT __stdcall AddElement(uint32_t, uint32_t, Kx::Dicom::IElement**) override { return E_NOTIMPL; }
  HRESULT __stdcall RemoveElement(uint32_t, Kx::Dicom::IElement**) override { return E_NOTIMPL; }
  HRESULT __stdcall Reset() override { return S_OK; }
  HRESULT __stdcall GetImage(Kx::Dicom::IImage**) override { return E_NOTIMPL; }
  HRESULT __stdcall CreateImage(uint32_t, uint32_t, uint32_t, double, double, Kx::Dicom::IImage**) override {
    return E_NOTIMPL;
  }
  ULONG refs = 0;
};

TEST(KxHandle, NamedDatasetHandlesCountLikeTheBase) {
  CountingDataset d;
  {
    Kx::Dicom::Dataset a(&d);
    EXPECT_EQ(d.refs, 1u);
    Kx::Dicom::Dataset b = a;
    EXPECT_EQ(d.refs, 2u);
    // The nullptr matters: a default-constructed Dataset creates a real dataset, while this one
    // holds nothing.
    Kx::Dicom::Dataset c(nullptr);
    c = std::move(b);
    // A move hands the reference over: b gives it up and c takes it, so the count stays at 2.
    EXPECT_EQ(d.refs, 2u);
    EXPECT_TRUE(b.IsEmpty());
    c = a;
    EXPECT_EQ(d.refs, 2u);
    // Returned by value into storage the caller owns, as the host receives it.
    alignas(Kx::Dicom::Dataset) unsigned char storage[sizeof(Kx::Dicom::Dataset)];
    auto* placed = new (storage) Kx::Dicom::Dataset(std::move(c));
    EXPECT_EQ(d.refs, 2u);
    // Index 1 is the second pointer-sized word of the handle, where the interface pointer has to
    // be.
    EXPECT_EQ(reinterpret_cast<Kx::Dicom::IDataset* const*>(storage)[1], &d);
    // Nothing destroys an object placed in raw storage by itself. Without this call its reference
    // would remain and the final count would be 1.
    placed->~Dataset();
    EXPECT_EQ(d.refs, 1u);
  }
  EXPECT_EQ(d.refs, 0u);
}

TEST(KxHandle, ReferenceCountThroughEveryOperation) {
  CountingObject a, b;
  {
    UnknownHandle h(&a);
    EXPECT_EQ(a.refs, 1u);
    UnknownHandle copy(h);
    EXPECT_EQ(a.refs, 2u);
    UnknownHandle moved(std::move(copy));
    EXPECT_EQ(a.refs, 2u);
    EXPECT_TRUE(copy.IsEmpty());

    copy = h;  // empty takes a
    EXPECT_EQ(a.refs, 3u);
    copy = h;  // same pointer: no change
    EXPECT_EQ(a.refs, 3u);
    // Self-assignment must leave the pointer and the count alone.
    UnknownHandle& self = copy;
    copy = self;
    EXPECT_EQ(a.refs, 3u);

    UnknownHandle other(&b);
    copy = other;  // a released, b added
    EXPECT_EQ(a.refs, 2u);
    EXPECT_EQ(b.refs, 2u);
    copy = std::move(other);  // same pointer moved in: the source's reference goes
    EXPECT_EQ(b.refs, 1u);
    EXPECT_TRUE(other.IsEmpty());
    moved = std::move(copy);  // a released, b taken over
    EXPECT_EQ(a.refs, 1u);
    EXPECT_EQ(b.refs, 1u);
    EXPECT_TRUE(moved != &a);
    EXPECT_FALSE(moved != &b);

    // Drops the reference held, sets the pointer to null and returns its address, ready for a call
    // that writes a new interface there.
    IUnknown** slot = moved.ReleaseAndGetAddressOf();
    EXPECT_EQ(b.refs, 0u);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_TRUE(moved.IsEmpty());
  }
  EXPECT_EQ(a.refs, 0u);
  EXPECT_EQ(b.refs, 0u);
}

TEST(KxHandle, MovedFromHandleReleasesNothing) {
  CountingObject a;
  {
    UnknownHandle source(&a);
    UnknownHandle target(std::move(source));
    EXPECT_EQ(a.refs, 1u);
  }
  // refs is unsigned, so a second release by the moved-from handle would show here as a huge
  // number.
  EXPECT_EQ(a.refs, 0u);
}

TEST(KxHandle, NamedHandlesHaveTheHandleLayout) {
  CountingObject a;
  Kx::IniToken token;
  *token.ReleaseAndGetAddressOf() = &a;
  a.AddRef();  // what the library does when it hands out an interface
  // The host reads the second word of a handle as the interface pointer.
  EXPECT_EQ(reinterpret_cast<IUnknown* const*>(&token)[1], &a);
  // Releases the one reference and empties the handle, so its destructor has nothing left to
  // release.
  token.ReleaseAndGetAddressOf();
  EXPECT_EQ(a.refs, 0u);
}

TEST(KxHandle, EmptyHandleCallsReportEPointer) {
  // Clears the last error, so that the E_POINTER found below must come from the GetElement call.
  Kx_SetError(S_OK, nullptr);
  Kx::Dicom::Dataset empty(nullptr);
  EXPECT_TRUE(empty.GetElement(0x00100010).IsEmpty());
  Kx::Error error;
  ASSERT_FALSE(error.IsEmpty());
  EXPECT_EQ(error.GetCode(), E_POINTER);
  CString text = GetKxErrorText();
  EXPECT_FALSE(text.IsEmpty());

  struct Case {
    const char* what;
    // The lambdas capture nothing and therefore convert to plain function pointers. Each returns
    // true if the empty handle gave the neutral result: 0, null, false or another empty handle.
    bool (*call)();
  };
  const Case cases[] = {
      {"bitmap width", [] { return Kx::Bitmap().GetWidth() == 0; }},
      {"bitmap pixels", [] { return Kx::Bitmap().GetPixels() == nullptr; }},
      {"bitmap size", [] { return Kx::Bitmap().GetByteSize() == 0; }},
      {"bitmap convert", [] { return Kx::Bitmap().Convert(0x11008).IsEmpty(); }},
      {"frame", [] { return Kx::Dicom::Image().GetFrame(0).IsEmpty(); }},
      {"add element", [] { return Kx::Dicom::Dataset(nullptr).AddElement(0x00100010).IsEmpty(); }},
      {"remove element", [] { return Kx::Dicom::Dataset(nullptr).RemoveElement(0x00100010).IsEmpty(); }},
      {"set count", [] { return !Kx::Dicom::Element().SetCount(2); }},
      {"set item", [] { return !Kx::Dicom::Element().SetDataset(0, Kx::Dicom::Dataset()); }},
      {"item", [] { return Kx::Dicom::Element().GetFirstDataset().IsEmpty(); }},
      {"has value", [] { return !Kx::Dicom::Element().HasValue(); }},
  };
  for (const Case& c : cases) {
    // Cleared in each round, since the E_POINTER of the previous case would otherwise let a call
    // pass that reports nothing.
    Kx_SetError(S_OK, nullptr);
    EXPECT_TRUE(c.call()) << c.what;
    EXPECT_EQ(Kx::Error().GetCode(), E_POINTER) << c.what;
  }
}

TEST(KxHandle, EmptyErrorGivesNullMessageAndNoError) {
  Kx_SetError(S_OK, nullptr);
  // Passing nullptr makes an empty handle, whereas the default constructor picks up the last
  // error.
  Kx::Error none(nullptr);
  EXPECT_TRUE(none.GetMessage().IsEmpty());
}

TEST(KxHandle, DatasetElementsThroughTheLibrary) {
  Kx::Dicom::Dataset ds;
  ASSERT_FALSE(ds.IsEmpty());
  Kx::Dicom::Element e = ds.AddElement(0x00100010);
  ASSERT_FALSE(e.IsEmpty());
  EXPECT_TRUE(e.SetStringAt(0, Kx::String("Doe^Jane")));
  // The text was written through e and is read through a new handle, so both refer to the same
  // element of the dataset.
  EXPECT_EQ(ds.GetElement(0x00100010).GetFirstString().ToCString(), "Doe^Jane");
  // The removed element is returned and can still be read, although the dataset no longer has it.
  EXPECT_EQ(ds.RemoveElement(0x00100010).GetTag(), 0x00100010u);
  EXPECT_TRUE(ds.GetElement(0x00100010).IsEmpty());
}

TEST(KxHandle, BitmapSizeAndGrayFormats) {
  Kx::Bitmap bitmap(5, 3, 0x11010, 300.0, 300.0);
  ASSERT_FALSE(bitmap.IsEmpty());
  // Rows are not padded: 5 pixels of 2 bytes times 3 rows is 30, and 5 of 3 bytes times 3 is 45.
  // Rounding rows up to 4 bytes would give 36 and 48.
  EXPECT_EQ(bitmap.GetByteSize(), 30u);
  EXPECT_EQ(Kx::Bitmap(5, 3, 0x133008, 96, 96).GetByteSize(), 45u);
  for (uint32_t f : {0x11008u, 0x11010u, 0x11120u, 0x11140u}) EXPECT_TRUE(IsGrayPixelFormat(f)) << f;
  // 0x11018 differs from the accepted 0x11008 in a single bit and is still refused, so checking
  // the upper digits alone would not be enough.
  for (uint32_t f : {0x33008u, 0x133008u, 0x11018u, 0u}) EXPECT_FALSE(IsGrayPixelFormat(f)) << f;
}

TEST(KxHandle, ErrorTextFallsBackToTheCode) {
  Kx_SetError(E_POINTER, nullptr);
  Kx::Error error;
  Kx::String message = error.GetMessage();
  // The number is E_POINTER (0x80004003) as a signed decimal. Whether a message exists is up to
  // the library, so either outcome is accepted.
  CString expected = message.IsEmpty() ? CString("-2147467261") : message.ToCString();
  EXPECT_EQ(GetKxErrorText(), expected);
}

}  // namespace
