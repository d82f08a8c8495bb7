// One item of the thumbnail control: its source (an image, a packed DIB, a
// list of images, a file path or only a caption), its texts, the owner's
// 64-bit value, its selection and colours, and the thumbnail built from the
// source.
//
// Image and DIB entries build their thumbnail on a loader thread of their
// own, started when the source is given; file-path entries wait until the
// control starts them. A loader writes only its own context, which it shares
// with the entry by reference count, and posts its completion to the
// control's window; the entry takes the result there, on the window's
// thread. So a loader never touches an entry, the control or their arrays,
// and an entry that stops waiting for a loader (after the control's
// time-out) simply lets go of the context: the loader finishes into it and
// it goes with the loader's last reference. No loader is ever terminated.
//
// The caller's DIB handle and source image must outlive the load.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "framework/CImageList.h"
#include "framework/CString.h"
#include "framework/CWinThread.h"
#include "framework/Collections.h"
#include "imaging/KIPImage.h"

class CKIPThumbnailCtrl;
struct ThumbnailLoaderContext;

class CKIPThumbnailCtrlEntry {
public:
  explicit CKIPThumbnailCtrlEntry(CKIPThumbnailCtrl* control);
  // Waits for the loader up to the control's time-out, then lets it go.
  virtual ~CKIPThumbnailCtrlEntry();
  CKIPThumbnailCtrlEntry(const CKIPThumbnailCtrlEntry&) = delete;
  CKIPThumbnailCtrlEntry& operator=(const CKIPThumbnailCtrlEntry&) = delete;

  // With loader threads and no load-now, only the path and texts are kept
  // until StartLoading; otherwise the path is processed at once.
  virtual void SetFromFile(const char* path, const char* caption, uint64_t itemValue, BOOL loadNow,
                           UINT_PTR callerValue);
  virtual void SetCaptionOnly(const char* caption, uint64_t itemValue);
  // Each image that is not null, as is or as a thumbnail copy.
  virtual void SetFromImages(const CArray<CKIPImage*>& images, const char* caption, uint64_t itemValue,
                             UINT_PTR unused, BOOL useAsIs);
  virtual void SetFromImage(CKIPImage* image, const char* caption, uint64_t itemValue, BOOL noThread,
                            BOOL useAsIs);
  virtual void SetFromDib(HGLOBAL dib, const char* caption, uint64_t itemValue, BOOL noThread);
  // A full copy of the other's thumbnail, caption and value.
  virtual void CopyFrom(const CKIPThumbnailCtrlEntry& other);
  // Starts the load of a deferred entry.
  virtual void StartLoading(UINT_PTR callerValue);
  virtual BOOL IsLoaderRunning() const { return m_thread != nullptr; }
  virtual BOOL IsBusy() const { return m_busy; }
  // 0xFFFFFFFF waits without limit; otherwise in 500 ms slices until the
  // time waited has passed the time-out.
  virtual void WaitForLoader(DWORD timeoutMs);
  // A 128-pixel copy of the picture for dragging; null without a picture.
  virtual std::unique_ptr<CImageList> CreateDragImageList(POINT* hotSpot) const;
  // The thumbnail, or the next frame of an animated entry.
  virtual CKIPImage* GetDisplayImage(UINT elapsedMs, UINT periodMs);
  virtual BOOL IsAnimated() const { return !m_images.IsEmpty(); }

  // On the control's thread, from the loader's posted completion: takes the
  // result when serial is this entry's running load. False otherwise.
  bool CompleteLoad(uint32_t serial);

  CKIPThumbnailCtrl* GetControl() const { return m_control; }
  CKIPImage* GetThumbnail() const { return m_thumbnail; }
  int GetImageCount() const { return m_images.GetSize(); }
  CKIPImage* GetImage(int index) const { return m_images[index]; }
  double GetFramePosition() const { return m_framePosition; }

  uint64_t m_itemValue = 0;
  CString m_caption;
  CString m_text2;
  BOOL m_captionOnly = FALSE;
  CString m_filePath;
  BOOL m_loaded = FALSE;
  COLORREF m_cellColour;
  COLORREF m_captionColour;
  COLORREF m_selectedCaptionColour;
  BOOL m_selected = FALSE;
  BOOL m_ownsImages = TRUE;

private:
  void Clear();
  // Fills a new context with what every load takes from the control.
  std::shared_ptr<ThumbnailLoaderContext> NewContext() const;
  // On a thread when the control uses them and allowed is set, else inline.
  void RunLoader(std::shared_ptr<ThumbnailLoaderContext> context, bool threadAllowed);
  void TakeResult(ThumbnailLoaderContext& context);
  void ForgetLoader();

  CKIPThumbnailCtrl* m_control;
  CKIPImage* m_thumbnail = nullptr;
  CArray<CKIPImage*> m_images;
  double m_framePosition = 0.0;
  std::shared_ptr<ThumbnailLoaderContext> m_loader;
  std::unique_ptr<CWinThread> m_thread;
  BOOL m_busy = FALSE;
};

// The registered message with which loaders post their completion to the
// control's window; lParam carries the load's serial number.
UINT ThumbnailLoadedMessage();
