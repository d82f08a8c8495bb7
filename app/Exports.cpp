// The module's face to the host: the 27 exports, all __stdcall, exported by
// their plain names with the ordinals of Exports.def.
//
// Nothing thrown inside the module may reach the host: every export catches
// everything and gives its failure value with "An internal error occurred.".
// Only the four capture exports, QVDLLSetStorageDirectory and
// QVDLLDisplayOptions switch to the module's framework state and resources.
#include <windows.h>

#include <new>
#include <utility>

#include "app/AppSettings.h"
#include "app/CaptureFlow.h"
#include "app/CaptureInterface.h"
#include "app/CaptureParameters.h"
#include "app/CapturedImageList.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/HostCallbacks.h"
#include "app/HostSeriesImages.h"
#include "app/HostText.h"
#include "app/PreferencesDlg.h"
#include "app/ProgramGlobals.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxDicomImageWrapperList.h"
#include "framework/Afx.h"
#include "support/KSPResourceHandleSwitch.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"

namespace {

// Stores the translated text first; when that throws, the plain English text is tried, and a
// second failure is swallowed so that noexcept holds inside the callers' catch blocks.
void ReportInternalError() noexcept {
  const char text[] = "An internal error occurred.";
  try {
    AssignLastErrorText(Translate(text));
  } catch (...) {
    // The failure may be the translation itself.
    try {
      AssignLastErrorText(text);
    } catch (...) {
    }
  }
}

// Result is deduced from the failure value, and whatever the body returns is converted to it.
// ReportInternalError runs inside the catch, before the failure value goes back, so the host can
// fetch the text with QVDLLGetErrorMessage.
template <class Result, class Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    ReportInternalError();
    return failure;
  }
}

template <class Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    ReportInternalError();
  }
}

// A string getter's text; a failure gives the empty text.
template <class MakeText>
UINT ReturnText(char* buf, UINT size, MakeText&& makeText) noexcept {
  try {
    // The text must outlive the copy, so it is held here rather than in the maker's lambda, whose
    // locks are released before the host's buffer is written.
    CString text = makeText();
    return CopyTextToHost(text, buf, size);
  } catch (...) {
    ReportInternalError();
    // The host sees a normal empty answer: the return value is 1, for the terminator alone.
    return CopyTextToHost("", buf, size);
  }
}

// The application object's instance, which holds the module's resources.
HINSTANCE ModuleInstance() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_hInstance : AfxGetInstanceHandle();
}

const UINT kCaptureError = 1;

UINT InvalidCaptureParameters() {
  AssignLastErrorText(Translate("Invalid parameter specified to QV extension."));
  return kCaptureError;
}

// The steps every capture export begins with.
void BeginCapture() {
  {
    CKSPScopedLock guard(&SettingsLock());
    TeethConfiguration.ReloadIfChanged();
  }
  // The host keeps its images; only the references go.
  ReleaseHostSeriesImages();
}

// The host's images are the module's for one capture only.
struct HostSeriesScope {
  // Runs on each way out of the capture, exceptions and early returns included, so wrappers
  // collected before a failure are dropped too.
  ~HostSeriesScope() { ReleaseHostSeriesImages(); }
};

enum class ScannerWindow { Create, UseExisting };

// Copies the parameters first, since the flow takes none and must find them already stored. The
// scanner window comes next when asked for, then the flow, and last the teeth configuration is
// saved whatever the flow returned; only an exception or a failed window skips the save.
UINT RunCapture(const void* params, const void* paramsEx, UINT (*flow)(),
                ScannerWindow scanner = ScannerWindow::Create) {
  CopyCaptureParameters(params, paramsEx);
  if (scanner == ScannerWindow::Create && !CreateCaptureInterface()) return kCaptureError;
  const UINT result = flow();
  CKSPScopedLock guard(&SettingsLock());
  TeethConfiguration.SaveIfChanged();
  return result;
}

}  // namespace

extern "C" {

// ---- Descriptions

UINT __stdcall QVDLLGetType() { return 2; }

UINT __stdcall QVDLLGetDescriptiveName(char* buf, UINT size) {
  return ReturnText(buf, size, [] { return CString(ProductDisplayName); });
}

UINT __stdcall QVDLLGetTypeDescription(char* buf, UINT size) {
  return ReturnText(buf, size, [] { return Translate("Digital X-ray Image Capture"); });
}

UINT __stdcall QVDLLGetDescription(char* buf, UINT size) {
  return ReturnText(buf, size,
                    [] { return Translate("Captures digital x-ray images from Sevrin digital x-ray scanner."); });
}

// There is no text to give: the call returns 1 and writes at most a terminator.
UINT __stdcall QVDLLGetExendedVersionInformation(char* buf, UINT size) {
  return ReturnText(buf, size, [] { return CString(); });
}

// The text last stored through AssignLastErrorText; the host must read it before a later failure
// replaces it.
UINT __stdcall QVDLLGetErrorMessage(char* buf, UINT size) {
  return ReturnText(buf, size, [] { return GetLastErrorText(); });
}

// ---- Modalities and SOP classes

UINT __stdcall QVDLLGetSupportedModalities(char* buf, UINT size) {
  return ReturnText(buf, size, [] {
    // The lock is held while the codes are joined and released when the lambda ends, before the
    // result is copied to the host. Two codes come out as "CR; DX".
    CKSPScopedLock guard(&SettingsLock());
    CString text;
    TheAppSettings.modalities.JoinEnabledModalities(text, "; ");
    return text;
  });
}

UINT __stdcall QVDLLGetSupportedClassUIDs(char* buf, UINT size) {
  return ReturnText(buf, size, [] {
    CKSPScopedLock guard(&SettingsLock());
    CString text;
    TheAppSettings.modalities.JoinSupportedClassUIDs(text, "; ");
    return text;
  });
}

BOOL __stdcall QVDLLSupportsModality(const char* code) {
  return Guarded(BOOL(FALSE), [&] {
    CString text = ReadHostText(code);
    // No code, null or empty, counts as supported; a failure answers FALSE.
    if (text.IsEmpty()) return BOOL(TRUE);
    CKSPScopedLock guard(&SettingsLock());
    return static_cast<BOOL>(TheAppSettings.modalities.IsModalityEnabled(text));
  });
}

BOOL __stdcall QVDLLSupportsImageClassUID(const char* uid) {
  return Guarded(BOOL(FALSE), [&] {
    CString text = ReadHostText(uid);
    if (text.IsEmpty()) return BOOL(TRUE);
    CKSPScopedLock guard(&SettingsLock());
    return static_cast<BOOL>(TheAppSettings.modalities.SupportsClassUID(text));
  });
}

// ---- Set-up by the host

void __stdcall QVDLLSetMainWindow(HWND window) {
  Guarded([&] {
    CKSPScopedLock guard(&SettingsLock());
    TheAppSettings.mainWindow = window;
  });
}

// Order matters: the folder and name are stored before Load and the teeth configuration run, and
// the start-up option is read only after Load may have changed it. A failure on the way leaves the
// later steps undone.
void __stdcall QVDLLSetStorageDirectory(const char* folder, const char* name) {
  Guarded([&] {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKSPResourceHandleSwitch resources(ModuleInstance());
    {
      CKSPScopedLock guard(&SettingsLock());
      TheAppSettings.storageFolder = ReadHostText(folder);
      TheAppSettings.storageName = ReadHostText(name);
    }
    // Every result is ignored: missing files leave the defaults.
    TheAppSettings.Load();
    TeethConfiguration.ReloadIfChanged();
    bool startInterface = false;
    {
      // The option is copied out under the lock so that CreateCaptureInterface runs without it.
      CKSPScopedLock guard(&SettingsLock());
      startInterface = TheAppSettings.startInterfaceAtStartup != 0;
    }
    if (startInterface) CreateCaptureInterface();
  });
}

void __stdcall QVDLLSetImageExtensionDirectory(const char* folder) {
  Guarded([&] {
    CString text = ReadHostText(folder);
    CKSPScopedLock guard(&SettingsLock());
    TheAppSettings.installFolder = text;
  });
}

void __stdcall QVDLLSetTranslateCallback(TranslateCallback callback) {
  Guarded([&] { TheTextTranslator.SetCallback(callback); });
}

// Stores the pointer as given, so null empties the slot; the setters below do the same.
void __stdcall QVDLLSetSafetyCacheCallback(SafetyCacheCallback callback) {
  Guarded([&] { HostSafetyCacheCallback = callback; });
}

void __stdcall QVDLLSetSafetyCacheDeleteCallback(SafetyCacheDeleteCallback callback) {
  Guarded([&] { HostSafetyCacheDeleteCallback = callback; });
}

void __stdcall QVDLLSetAdvancedImageDisplayCallback(AdvancedImageDisplayCallback callback) {
  Guarded([&] { HostAdvancedImageDisplayCallback = callback; });
}

void __stdcall QVDLLSetCreateDisplayImageCallback(CreateDisplayImageCallback callback) {
  Guarded([&] { HostCreateDisplayImageCallback = callback; });
}

void __stdcall QVDLLSetSaveAsYouGoCallback(SaveAsYouGoCallback callback) {
  Guarded([&] { HostSaveAsYouGoCallback = callback; });
}

// ---- Captures

UINT __stdcall QVDLLCaptureImages(const void* params) {
  return Guarded(kCaptureError, [&] {
    // Both switches are local objects, so they hold for the whole capture and end with the lambda,
    // by return or by exception.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKSPResourceHandleSwitch resources(ModuleInstance());
    // Comes before the check of params, so even a refused call drops the images of an earlier
    // capture.
    BeginCapture();
    if (!params) return InvalidCaptureParameters();
    return RunCapture(params, nullptr, CaptureImagesMain);
  });
}

UINT __stdcall QVDLLCaptureImagesEX(const void* params, const void* paramsEx) {
  return Guarded(kCaptureError, [&] {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKSPResourceHandleSwitch resources(ModuleInstance());
    BeginCapture();
    if (!params) return InvalidCaptureParameters();
    return RunCapture(params, paramsEx, CaptureImagesMain);
  });
}

UINT __stdcall QVDLLCaptureImagesInto(void* images, const char* seriesUid, const void* params,
                                      const void* paramsEx) {
  return Guarded(kCaptureError, [&] {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKSPResourceHandleSwitch resources(ModuleInstance());
    BeginCapture();
    if (!params) return InvalidCaptureParameters();
    const CString series = ReadHostText(seriesUid);
    // Without a list or a series this is a plain capture. The nested export runs the opening steps
    // and its own guard again, and its result passes through unchanged.
    if (!images || series.IsEmpty()) return QVDLLCaptureImagesEX(params, paramsEx);
    // Declared before collecting, so an exception halfway through the list leaves no references
    // behind.
    HostSeriesScope scope;
    if (!CollectHostSeriesImages(images, series)) return kCaptureError;
    return RunCapture(params, paramsEx, CaptureImagesMain);
  });
}

UINT __stdcall QVDLLCaptureEndoSeriesFrom(void* base, const void* params, const void* paramsEx) {
  return Guarded(kCaptureError, [&] {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKSPResourceHandleSwitch resources(ModuleInstance());
    BeginCapture();
    if (!params) return InvalidCaptureParameters();
    // With no base image there is no series to continue, so CaptureImagesMain runs instead of
    // CaptureEndoSeries.
    if (!base) return QVDLLCaptureImagesEX(params, paramsEx);
    HostSeriesScope scope;
    if (!AddHostBaseImage(base)) return kCaptureError;
    // The series continues in the scanner window the host's earlier captures made.
    return RunCapture(params, paramsEx, CaptureEndoSeries, ScannerWindow::UseExisting);
  });
}

// ---- Captured images

int __stdcall QVDLLGetNumberOfCapturedImages() {
  return Guarded(0, [] {
    // Done here and in QVDLLGetNextImage before the list is looked at, so both see it with the
    // same images taken out.
    RemoveSavedAsYouGoImages(&CapturedImageList, true);
    return CapturedImageList.GetCount();
  });
}

// The host passes storage for one 8-byte dataset handle; the handle is
// constructed there (an empty one when nothing waits) and its address returned.
void* __stdcall QVDLLGetNextImage(void* result) {
  return Guarded(result, [&] {
    // A null address is turned away before the list is touched, so no image is removed without
    // being delivered.
    if (!result) return result;
    Kx::Dicom::Dataset next(nullptr);
    RemoveSavedAsYouGoImages(&CapturedImageList, true);
    if (CKxDicomImageWrapper* first = CapturedImageList.GetAt(0)) {
      // Taken before DeleteFirst, which removes the wrapper holding the handle.
      next = first->m_dataset;
      CapturedImageList.DeleteFirst();
    }
    // The storage is raw memory, so the handle is built by placement new; plain assignment would
    // treat the old bytes as a live handle.
    new (result) Kx::Dicom::Dataset(std::move(next));
    return result;
  });
}

void __stdcall QVDLLPurgeImages() {
  Guarded([] { CapturedImageList.DeleteAll(); });
}

// ---- Preferences

void __stdcall QVDLLDisplayOptions() {
  Guarded([] {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKSPResourceHandleSwitch resources(ModuleInstance());
    CPreferencesDlg dialog(nullptr);
    dialog.DoModal();
  });
}

}  // extern "C"
