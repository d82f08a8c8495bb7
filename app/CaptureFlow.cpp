/*
 * Chooses between a single image and a progression from the host's parameters, the preferences and
 * the user's answers, then turns the exposures into datasets. CaptureImagesMain and
 * CaptureEndoSeries start a capture by resetting CaptureTarget; the single-image branches record
 * the chosen teeth there, and ExposeAndAdd reads them for the scanner window and for
 * AddCapturedImage. That adds the remaining tooth data and passes on to BuildCapturedImageDataset,
 * which also advances the instance number in CaptureParametersCopy. The host parameters must
 * therefore have been copied before a capture starts.
 */
#include "app/CaptureFlow.h"

#include "app/AppSettings.h"
#include "app/CaptureDialogs.h"
#include "app/CaptureParameters.h"
#include "app/CapturedImageList.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/HostCallbacks.h"
#include "app/ProgramGlobals.h"
#include "dental/KSPToothProgression.h"
#include "dental/TeethSet.h"
#include "dicom/CapturedImageDataset.h"
#include "dicom/CodedEntries.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxDicomImageWrapperList.h"
#include "display/KIPImageViewerControlFullScreenDialog.h"
#include "display/KLPLayoutTile.h"
#include "framework/Afx.h"
#include "framework/CWaitCursor.h"
#include "imaging/KIPImage.h"
#include "imaging/PackedDIB.h"
#include "scanner/CaptureInterfaceDlg.h"
#include "scanner/ScannerSounds.h"
#include "support/KSPPaths.h"
#include "support/MessageBoxes.h"
#include "support/ScopedLock.h"
#include "support/StringUtilities.h"
#include "support/Translator.h"
#include "support/VersionText.h"
#include "support/WorkstationIdentity.h"

#include <memory>

// Null until a capture starts, and left installed afterwards.
ShotDescriberCallback ShotDescriberHook = nullptr;

namespace {

constexpr const char kSopClassUid[] = "1.2.840.10008.5.1.4.1.1.1.3";
constexpr uint32_t kCompressionIndex = 2;
constexpr uint32_t kPixelDataTag = 0x7FE00010;

// The host's main window as a parent for the flow's dialogs; the window is
// the host's and is never destroyed or subclassed here.
class HostMainWindow : public CWnd {
public:
  HostMainWindow() {
    // The lock covers only the copying of the handle, not the life of the dialogs that use this
    // parent.
    CKSPScopedLock guard(&SettingsLock());
    m_hWnd = TheAppSettings.mainWindow;
  }
  // Runs before the base destructor, so CWnd finds no window to destroy.
  ~HostMainWindow() override { m_hWnd = nullptr; }
};

// Judged by the whole list, not by the last exposure: images still waiting from an earlier capture
// also give kCaptureCaptured.
UINT ResultOfList() { return CapturedImageList.GetCount() > 0 ? kCaptureCaptured : kCaptureNothing; }

// A dialog that could not be shown is an error; otherwise cancel is "nothing".
bool Declined(INT_PTR result, UINT* flowResult) {
  // True means that the caller should stop and return *flowResult. IDCANCEL gives 2 and -1 gives
  // 1; on IDOK the value is not touched.
  if (result == IDOK) return false;
  *flowResult = result == IDCANCEL ? kCaptureNothing : kCaptureFailed;
  return true;
}

void SaveSettings() {
  // Save takes the same lock again, so it has to be one that its owning thread can enter twice.
  CKSPScopedLock guard(&SettingsLock());
  TheAppSettings.Save();
}

CapturedPixelDepth CaptureDepth() {
  CapturedPixelDepth depth;
  CKSPScopedLock guard(&SettingsLock());
  // Any value but 1 keeps sixteen bits, the default 0 included. The setting is read for each
  // dataset, so a change applies from the next image on.
  depth.keepSixteenBits = TheAppSettings.captureDepth != 1;
  return depth;
}

// One exposure through the scanner window for the teeth in CaptureTarget.
UINT ExposeAndAdd(CWnd* parent) {
  CCaptureInterfaceDlg bridge(parent);
  bridge.m_permanentMask = CaptureTarget.permanentMask;
  bridge.m_deciduousMask = CaptureTarget.deciduousMask;
  const INT_PTR ended = bridge.DoModal();
  HGLOBAL image = bridge.m_resultImage;
  // Ownership of the handle passes from the dialog to this function, which frees it on every path
  // below.
  bridge.m_resultImage = nullptr;
  if (ended != IDOK || !image) {
    if (image) GlobalFree(image);
    // Tested before the warning, so a user who cancels sees no error box and hears no failure
    // sound.
    if (bridge.m_userCancelled) return kCaptureNothing;
    MessageBoxWarning(Translate("Acquisition Error"), "%s", GetLastErrorText().GetString());
    PlayFailureSound();
    return kCaptureFailed;
  }
  CWaitCursor wait;
  SaveSettings();
  // The 64-bit masks travel as halves: 0x0000000300000001 goes as low 1 and high 3.
  const uint64_t id = AddCapturedImage(&CapturedImageList, image, uint32_t(CaptureTarget.permanentMask),
                                       uint32_t(CaptureTarget.permanentMask >> 32),
                                       uint32_t(CaptureTarget.deciduousMask),
                                       uint32_t(CaptureTarget.deciduousMask >> 32), nullptr, nullptr);
  // The dataset holds its own copy of the pixels.
  GlobalFree(image);
  // The text is in the last error; images of earlier captures stay waiting.
  if (id == 0) return kCaptureFailed;
  return ResultOfList();
}

// Has to run before ExposeAndAdd, which takes the teeth from CaptureTarget and not from its
// caller.
void RecordTeeth(const TeethChoice& teeth) {
  CaptureTarget.permanentMask = teeth.permanentMask;
  CaptureTarget.deciduousMask = teeth.deciduousMask;
  CaptureTarget.chartType = teeth.chartType;
}

UINT RunProgression(CWnd* parent, const char* progressionFile) {
  UINT result = kCaptureNothing;
  // Only a dialog that could not be shown returns early. After a cancel the settings are still
  // saved and the list decides the result.
  if (Declined(RunProgressionCaptureDialog(parent, progressionFile), &result) && result == kCaptureFailed)
    return result;
  SaveSettings();
  return ResultOfList();
}

}  // namespace

UINT CaptureImagesMain() {
  ShotDescriberHook = &DescribeShotForCapture;
  // Clears the teeth of the previous capture, which a progression would otherwise still find here.
  CaptureTarget = CaptureTargetRecord{};
  CaptureTarget.forTeeth = 1;
  int motif = -1;
  bool combined = false;
  {
    // The preferences are copied out in this block so that no dialog runs while the lock is held.
    CKSPScopedLock guard(&SettingsLock());
    // With exactly one enabled modality that one replaces the host's; otherwise the host's stays.
    if (TheAppSettings.modalities.HasSingleEnabledModality()) {
      CString code = TheAppSettings.modalities.GetFirstEnabledModality();
      lstrcpynA(CaptureParametersCopy.modality, code.GetString(), sizeof(CaptureParametersCopy.modality));
    }
    motif = TheAppSettings.ioCaptureMotif;
    combined = TheAppSettings.combinedSelectionDialog != 0;
  }
  const char* file = CaptureParametersCopy.progressionFile;
  // An existing progression file named by the host comes before the preferences, so it runs as a
  // progression even when ioCaptureMotif is 1.
  if (file[0] && PathExists(file)) return ProgressionCapture(file);
  if (motif == 1) return SingleImageCapture();
  if (motif == 2) return ProgressionCapture(nullptr);
  // Reached only when the motif leaves both kinds open, as its default -1 does; the combined
  // dialog then asks for kind and details at once.
  if (combined) return SingleOrProgressionCaptureEx();
  HostMainWindow parent;
  CaptureChoice choice;
  UINT result = kCaptureNothing;
  if (Declined(RunSingleOrProgressionDialog(&parent, &choice), &result)) return result;
  // The first dialog settles only the kind; each branch asks for its teeth or its file with a
  // dialog of its own.
  return choice.choice == 1 ? SingleImageCapture() : ProgressionCapture(nullptr);
}

UINT SingleImageCapture() {
  HostMainWindow parent;
  TeethChoice teeth;
  UINT result = kCaptureNothing;
  if (Declined(RunSelectTeethDialog(&parent, GetPatientTeethSpecies(), &teeth), &result)) return result;
  RecordTeeth(teeth);
  return ExposeAndAdd(&parent);
}

UINT SingleOrProgressionCaptureEx() {
  HostMainWindow parent;
  CaptureChoice choice;
  UINT result = kCaptureNothing;
  if (Declined(RunSingleOrProgressionDialogEx(&parent, &choice), &result)) return result;
  if (choice.choice == 1) {
    RecordTeeth(choice.teeth);
    return ExposeAndAdd(&parent);
  }
  return RunProgression(&parent, choice.progressionFile);
}

UINT ProgressionCapture(const char* progressionFile) {
  HostMainWindow parent;
  CString file;
  // A null, empty or missing file is no failure here: the user is asked to select one instead.
  if (progressionFile && progressionFile[0] && PathExists(progressionFile)) {
    file = progressionFile;
  } else {
    UINT result = kCaptureNothing;
    if (Declined(RunSelectProgressionDialog(&parent, &file), &result)) return result;
  }
  return RunProgression(&parent, file);
}

UINT CaptureEndoSeries() {
  // Guards GetAt(0) below, as the teeth of the new series come from that one image and not from a
  // dialog.
  if (ExistingSeriesList.GetCount() != 1) {
    AssignLastErrorText(Translate("An internal error occurred.  There was not a single base image specified from "
                                  "which the new endo series will be generated."));
    return kCaptureFailed;
  }
  ShotDescriberHook = &DescribeShotForCapture;
  CaptureTarget = CaptureTargetRecord{};
  CaptureTarget.forTeeth = 1;
  // Replaces whatever modality the host passed.
  lstrcpynA(CaptureParametersCopy.modality, "IO", sizeof(CaptureParametersCopy.modality));
  const TeethSet teeth = GetTeethFromDataset(ExistingSeriesList.GetAt(0)->m_dataset);
  CaptureTarget.permanentMask = teeth.permanentMask;
  CaptureTarget.deciduousMask = teeth.deciduousMask;
  HostMainWindow parent;
  bool endedAtStart = false;
  const INT_PTR ended = RunProgressionCaptureDialog(&parent, EndoSeriesProgressionName, &endedAtStart);
  // A series that could not start says why; it is no cancel.
  if (ended == -1 || endedAtStart) return kCaptureFailed;
  SaveSettings();
  return ResultOfList();
}

uint64_t AddCapturedImage(CKxDicomImageWrapperList* list, HGLOBAL image, uint32_t permanentLow,
                          uint32_t permanentHigh, uint32_t deciduousLow, uint32_t deciduousHigh,
                          const char* seriesDescription, const char* imageComment) {
  TeethSet teeth;
  {
    CKSPScopedLock guard(&SettingsLock());
    // Supplies the members that are not set below; taken under the lock because the configuration
    // is shared between threads.
    teeth = TeethConfiguration.m_teethSet;
  }
  teeth.chartType = GetPatientTeethSpecies();
  // Each high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 3 and low 1 give 0x0000000300000001.
  teeth.permanentMask = uint64_t{permanentHigh} << 32 | permanentLow;
  teeth.deciduousMask = uint64_t{deciduousHigh} << 32 | deciduousLow;
  return BuildCapturedImageDataset(list, image, &teeth, seriesDescription, imageComment);
}

uint64_t BuildCapturedImageDataset(CKxDicomImageWrapperList* list, HGLOBAL image, const TeethSet* teeth,
                                   const char* seriesDescription, const char* imageComment) {
  auto wrapper = std::make_unique<CKxDicomImageWrapper>();
  CaptureParameters& params = CaptureParametersCopy;
  // Copied out before the field may be cleared. From 30 characters on it counts as a complete UID
  // and is used up even if the dataset then fails; a shorter one stays as the root for later
  // images too.
  CString instanceUid = params.sopInstanceUidOrRoot;
  // A complete UID of the host names the first image only.
  if (instanceUid.GetLength() >= 30) params.sopInstanceUidOrRoot[0] = '\0';
  CreateDicomObjectForImage(wrapper.get(), image, kSopClassUid, params.studyInstanceUid, params.seriesInstanceUid,
                            instanceUid, kCompressionIndex, CaptureDepth());
  const Kx::Dicom::Dataset& ds = wrapper->m_dataset;
  if (ds.IsEmpty() || ds.GetElement(kPixelDataTag).IsEmpty()) {
    AssignLastErrorText(Translate("Unable to create the image dataset."));
    // The unique_ptr frees the wrapper, and the instance number has not moved yet, so a failed
    // image leaves no gap.
    return 0;
  }
  CKxDicomImageWrapper& w = *wrapper;
  w.SetElementText(0x00080060, "IO", true);
  SetCreationAndAcquisitionTimes(&w);
  w.SetElementText(0x00080008, "ORIGINAL;PRIMARY", false);
  w.SetElementInteger(0x00200013, int32_t(params.nextInstanceNumber));
  // A host that starts at 5 gets 5, 6 and so on across the images of one capture.
  params.nextInstanceNumber += 1;
  w.SetElementInteger(0x00200011, int32_t(params.seriesNumber));
  CString version;
  version.Format("Kelnora Sevrin %s", GetModuleVersionText(GetModuleFilePath()).GetString());
  w.SetElementText(0x00181020, version, false);
  w.SetElementText(0x00080070, "Dorarer", true);
  w.SetElementText(0x00081090, "Sevrin", true);
  w.SetElementText(0x00180015, "JAW", true);
  w.SetElementText(0x00200062, TeethToImageLaterality(teeth), false);
  w.SetElementText(0x00200020, TeethToPatientOrientation(teeth), false);
  SetAnatomicRegion(ds, "Maxilla and mandible", "T-D1217", "SNM3");
  SetTeethAsPrimaryAnatomicStructures(ds, teeth);
  CString progressionName;
  ReadProgressionName(&progressionName, params.progressionFile);
  SetExamDescriptions(ds, imageComment, progressionName, seriesDescription);
  SetPatientSpeciesAndBreed(ds, CaptureParametersExCopy.speciesCode, CaptureParametersExCopy.breedCode);
  FillMissingImageAttributes(ds);
  // Called once all attributes are in place and before the image enters the list, so the host sees
  // the finished dataset.
  if (HostSafetyCacheCallback) HostSafetyCacheCallback(wrapper.get());
  CKxDicomImageWrapper* added = wrapper.release();
  if (list) list->Add(added);
  // Read before the delete below. Without a list the dataset is built only for the host callback
  // and the id, then discarded.
  const uint64_t id = added->GetImageId(0);
  if (!list) delete added;
  return id;
}

void ShowCapturedImagePreview(CWnd* parent, CKIPImage* image, uint32_t ownsImage, uint32_t style, COLORREF colour,
                              uint32_t seconds) {
  if (!image) return;
  // Stays null when there is no callback or when packing, the callback or the import fails; the
  // original image is shown then.
  std::unique_ptr<CKIPImage> hostImage;
  if (HostCreateDisplayImageCallback) {
    if (HGLOBAL dib = image->CreatePackedDIB(nullptr, 0)) {
      HGLOBAL shown = HostCreateDisplayImageCallback(dib, 0);
      if (shown) {
        // The import reads from the handle, so it has to come before either handle is freed.
        hostImage.reset(ImportPackedDIB(shown));
        // A host that hands back our own handle gets it freed once.
        if (shown != dib) GlobalFree(shown);
      }
      GlobalFree(dib);
    }
  }
  if (hostImage) {
    // Passed as not owned, because the unique_ptr deletes the image when this function returns.
    ShowImagePreviewDialog(parent, hostImage.get(), false, style, colour, seconds);
  } else {
    ShowImagePreviewDialog(parent, image, ownsImage != 0, style, colour, seconds);
  }
}

CString* DescribeShotForCapture(CString* result, const CKLPLayoutTile* tile) {
  if (!result) return result;
  // Emptied first, so a null tile gives an empty text and not the previous one.
  result->Empty();
  if (!tile) return result;
  if (tile->m_modality == "IO") {
    static const char* const kWords[] = {"N/A", "Up", "Down", "Left", "Right"};
    const uint32_t orientation = tile->GetSensorOrientation();
    AppendFormattedWithSeparator(*result, "; ", "Sensor Orientation: %s",
                                 orientation < std::size(kWords) ? kWords[orientation] : "Unknown");
  }
  if (!tile->m_text1.IsEmpty()) AppendFormattedWithSeparator(*result, "; ", "%s", tile->m_text1.GetString());
  return result;
}
