#include "display/KIPThumbnailCtrlEntry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "display/KIPThumbnailCtrl.h"
#include "display/ThumbnailLoaderGate.h"
#include "display/ThumbnailReduction.h"
#include "imaging/NeighbourhoodOperations.h"
#include "imaging/PackedDIB.h"

// What a load needs, and its result. The entry and the loader thread each
// hold a reference; the loader writes only here.
struct ThumbnailLoaderContext {
  HWND notifyWindow = nullptr;
  uint32_t serial = 0;
  HGLOBAL dib = nullptr;
  const CKIPImage* image = nullptr;
  char path[1025] = {};
  UINT size = 0;
  UINT_PTR callerValue = 0;
  bool runInline = false;
  bool useAsIs = false;
  std::unique_ptr<CKIPImage> built;
  std::atomic<bool> finished{false};
};

namespace {

constexpr DWORD kWaitSliceMs = 500;
constexpr UINT kDragImageSize = 128;

std::atomic<int> g_runningLoaders{0};
std::atomic<uint32_t> g_nextSerial{1};

std::unique_ptr<CKIPImage> ThumbnailOfDib(HGLOBAL dib, UINT size) {
  const SIZE_T bytes = GlobalSize(dib);
  const void* data = bytes ? GlobalLock(dib) : nullptr;
  if (!data) return nullptr;
  std::unique_ptr<CKIPImage> image(ImportPackedDIBData(static_cast<const BITMAPINFOHEADER*>(data), bytes));
  GlobalUnlock(dib);
  if (!image) return nullptr;
  return MakeLoaderThumbnail(image.get(), size);
}

// A DIB that cannot be read, and a file path (nothing reads the file), give
// no thumbnail; an image used as is needs none built.
void BuildThumbnail(ThumbnailLoaderContext& context) {
  if (context.dib) context.built = ThumbnailOfDib(context.dib, context.size);
  else if (context.image && !context.useAsIs)
    context.built = MakeLoaderThumbnail(context.image, context.size);
}

// Loaders build one per processor at a time; the others wait unscheduled,
// so that the window's thread, which starts them, keeps its share.
class ProcessorSlot {
public:
  ProcessorSlot() { WaitForSingleObject(Slots(), INFINITE); }
  ~ProcessorSlot() { ReleaseSemaphore(Slots(), 1, nullptr); }
  ProcessorSlot(const ProcessorSlot&) = delete;
  ProcessorSlot& operator=(const ProcessorSlot&) = delete;

private:
  static HANDLE Slots() {
    static const HANDLE slots = [] {
      SYSTEM_INFO info;
      GetSystemInfo(&info);
      const LONG count = static_cast<LONG>(std::max<DWORD>(info.dwNumberOfProcessors, 1));
      return CreateSemaphoreA(nullptr, count, count, nullptr);
    }();
    return slots;
  }
};

UINT __cdecl LoaderThread(LPVOID param) {
  {
    std::unique_ptr<std::shared_ptr<ThumbnailLoaderContext>> reference(
        static_cast<std::shared_ptr<ThumbnailLoaderContext>*>(param));
    const std::shared_ptr<ThumbnailLoaderContext> context = std::move(*reference);
    reference.reset();
    try {
      ThumbnailLoaderGate::OnLoaderStarted();
      ProcessorSlot slot;
      BuildThumbnail(*context);
    } catch (...) {
      context->built.reset();
    }
    context->finished.store(true, std::memory_order_release);
    // To a window that is gone, or to an entry that let go, this is dropped.
    PostMessageA(context->notifyWindow, ThumbnailLoadedMessage(), 0, static_cast<LPARAM>(context->serial));
  }
  --g_runningLoaders;
  return 1;
}

void DeleteImage(CKIPImage* image) { std::unique_ptr<CKIPImage> owned(image); }

}  // namespace

UINT ThumbnailLoadedMessage() {
  static const UINT message = RegisterWindowMessageA("SevrinThumbnailLoaded");
  return message;
}

int CountRunningThumbnailLoaders() { return g_runningLoaders; }

CKIPThumbnailCtrlEntry::CKIPThumbnailCtrlEntry(CKIPThumbnailCtrl* control)
    : m_cellColour(CKIPThumbnailCtrl::GetDefaultCellColour()),
      m_captionColour(CKIPThumbnailCtrl::GetDefaultCaptionColour()),
      m_selectedCaptionColour(CKIPThumbnailCtrl::GetDefaultSelectedCaptionColour()),
      m_control(control) {}

CKIPThumbnailCtrlEntry::~CKIPThumbnailCtrlEntry() {
  WaitForLoader(m_control ? m_control->GetLoaderTimeout() : INFINITE);
  ForgetLoader();
  Clear();
}

void CKIPThumbnailCtrlEntry::Clear() {
  // A new source replaces a load still running for the old one.
  ForgetLoader();
  if (m_ownsImages && m_thumbnail && (!m_control || m_thumbnail != m_control->GetPlaceholderImage()))
    DeleteImage(m_thumbnail);
  m_thumbnail = nullptr;
  if (m_ownsImages)
    for (int i = 0; i < m_images.GetSize(); ++i) DeleteImage(m_images[i]);
  m_images.RemoveAll();
  m_framePosition = 0.0;
}

void CKIPThumbnailCtrlEntry::ForgetLoader() {
  m_thread.reset();
  m_loader.reset();
}

std::shared_ptr<ThumbnailLoaderContext> CKIPThumbnailCtrlEntry::NewContext() const {
  auto context = std::make_shared<ThumbnailLoaderContext>();
  context->notifyWindow = m_control->GetSafeHwnd();
  context->size = m_control->GetThumbnailSize();
  return context;
}

void CKIPThumbnailCtrlEntry::RunLoader(std::shared_ptr<ThumbnailLoaderContext> context, bool threadAllowed) {
  if (threadAllowed && m_control->UsesLoaderThreads()) {
    context->serial = g_nextSerial++;
    auto reference = std::make_unique<std::shared_ptr<ThumbnailLoaderContext>>(context);
    // Started suspended so that the entry holds the thread before it runs.
    std::unique_ptr<CWinThread> thread =
        AfxBeginThread(LoaderThread, reference.get(), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (thread) {
      reference.release();
      ++g_runningLoaders;
      m_loader = std::move(context);
      m_thread = std::move(thread);
      m_thread->ResumeThread();
      return;
    }
  }
  context->runInline = true;
  BuildThumbnail(*context);
  TakeResult(*context);
}

void CKIPThumbnailCtrlEntry::TakeResult(ThumbnailLoaderContext& context) {
  const bool asIs = context.useAsIs && context.image && !context.dib;
  m_thumbnail = asIs ? const_cast<CKIPImage*>(context.image) : context.built.release();
  m_ownsImages = !asIs;
  m_loaded = TRUE;
  m_busy = FALSE;
}

bool CKIPThumbnailCtrlEntry::CompleteLoad(uint32_t serial) {
  if (!m_loader || m_loader->serial != serial || !m_loader->finished.load(std::memory_order_acquire)) return false;
  TakeResult(*m_loader);
  ForgetLoader();
  return true;
}

void CKIPThumbnailCtrlEntry::SetFromFile(const char* path, const char* caption, uint64_t itemValue, BOOL loadNow,
                                         UINT_PTR callerValue) {
  if (!m_control) return;
  Clear();
  m_filePath = path ? path : "";
  m_caption = caption ? caption : "";
  m_itemValue = itemValue;
  m_loaded = FALSE;
  if (m_control->UsesLoaderThreads() && !loadNow) return;
  auto context = NewContext();
  lstrcpynA(context->path, m_filePath, sizeof context->path);
  context->callerValue = callerValue;
  RunLoader(std::move(context), false);
}

void CKIPThumbnailCtrlEntry::SetCaptionOnly(const char* caption, uint64_t itemValue) {
  if (!m_control) return;
  Clear();
  m_caption = caption ? caption : "";
  m_itemValue = itemValue;
  m_captionOnly = TRUE;
  m_loaded = TRUE;
}

void CKIPThumbnailCtrlEntry::SetFromImages(const CArray<CKIPImage*>& images, const char* caption,
                                           uint64_t itemValue, UINT_PTR, BOOL useAsIs) {
  if (!m_control) return;
  Clear();
  for (int i = 0; i < images.GetSize(); ++i) {
    CKIPImage* image = images[i];
    if (!image) continue;
    CKIPImage* frame = useAsIs ? image : MakeLoaderThumbnail(image, m_control->GetThumbnailSize()).release();
    if (frame) m_images.Add(frame);
  }
  m_ownsImages = !useAsIs;
  m_caption = caption ? caption : "";
  m_itemValue = itemValue;
  m_loaded = TRUE;
  m_busy = FALSE;
}

void CKIPThumbnailCtrlEntry::SetFromImage(CKIPImage* image, const char* caption, uint64_t itemValue,
                                          BOOL noThread, BOOL useAsIs) {
  if (!m_control) return;
  Clear();
  m_loaded = FALSE;
  auto context = NewContext();
  context->image = image;
  context->useAsIs = useAsIs != FALSE;
  RunLoader(std::move(context), !noThread);
  m_caption = caption ? caption : "";
  m_itemValue = itemValue;
}

void CKIPThumbnailCtrlEntry::SetFromDib(HGLOBAL dib, const char* caption, uint64_t itemValue, BOOL noThread) {
  if (!m_control) return;
  Clear();
  m_loaded = FALSE;
  auto context = NewContext();
  context->dib = dib;
  RunLoader(std::move(context), !noThread);
  m_caption = caption ? caption : "";
  m_itemValue = itemValue;
}

void CKIPThumbnailCtrlEntry::CopyFrom(const CKIPThumbnailCtrlEntry& other) {
  if (!m_control) return;
  Clear();
  m_thumbnail = other.m_thumbnail ? other.m_thumbnail->Clone(true) : nullptr;
  m_ownsImages = TRUE;
  m_caption = other.m_caption;
  m_itemValue = other.m_itemValue;
  // A copy is complete: loading it later would clear the copied picture.
  m_loaded = TRUE;
}

void CKIPThumbnailCtrlEntry::StartLoading(UINT_PTR callerValue) {
  if (!m_control || m_control->IsClosing() || m_thread || m_loaded) return;
  m_busy = TRUE;
  Clear();
  if (!m_control->IsClosing() && !m_control->IsLoadingSuspended()) {
    auto context = NewContext();
    lstrcpynA(context->path, m_filePath, sizeof context->path);
    if (!m_control->UsesLoaderThreads()) context->callerValue = callerValue;
    RunLoader(std::move(context), true);
  }
  m_busy = FALSE;
}

void CKIPThumbnailCtrlEntry::WaitForLoader(DWORD timeoutMs) {
  if (!m_thread) return;
  ThumbnailLoaderGate::OnWaitStarted();
  DWORD waited = 0;
  while (m_thread) {
    if (WaitForSingleObject(m_thread->m_hThread, kWaitSliceMs) == WAIT_OBJECT_0) {
      TakeResult(*m_loader);
      ForgetLoader();
      return;
    }
    ThumbnailLoaderGate::OnWaitSlice();
    waited += kWaitSliceMs;
    if (timeoutMs != INFINITE && waited > timeoutMs) return;
  }
}

std::unique_ptr<CImageList> CKIPThumbnailCtrlEntry::CreateDragImageList(POINT* hotSpot) const {
  const CKIPImage* picture = m_thumbnail ? m_thumbnail : (m_images.IsEmpty() ? nullptr : m_images[0]);
  if (!picture) return nullptr;
  std::unique_ptr<CKIPImage> copy(MakeThumbnailImage(picture, kDragImageSize));
  if (!copy) return nullptr;
  const int width = static_cast<int>(copy->GetWidth()), height = static_cast<int>(copy->GetHeight());
  auto list = std::make_unique<CImageList>();
  const UINT depth = copy->GetBitsPerPixel() == 24 ? ILC_COLOR24 : ILC_COLOR8;
  if (!list->Create(width, height, depth, 1, 1) ||
      ImageList_AddMasked(*list, copy->GetBitmapHandle(), CLR_NONE) < 0)
    return nullptr;
  if (hotSpot) *hotSpot = POINT{width / 2, height / 2};
  return list;
}

CKIPImage* CKIPThumbnailCtrlEntry::GetDisplayImage(UINT elapsedMs, UINT periodMs) {
  if (m_thumbnail) return m_thumbnail;
  const int count = m_images.GetSize();
  if (count == 0) return nullptr;
  const double step = periodMs ? static_cast<double>(elapsedMs) * count / periodMs : 1.0;
  const int frame = std::min(static_cast<int>(std::trunc(m_framePosition + 0.5)), count - 1);
  m_framePosition += step;
  if (m_framePosition >= count) m_framePosition = 0.0;
  return m_images[frame];
}
