// What the progression capture dialog does when an exposure ends, how it
// follows its chart, strip and layout view, how the images of an existing
// series sit in its layout, and how an endo series starts from a copy of an
// existing image.
#include "app/ProgressionCaptureDlg.h"

#include <cstring>
#include <memory>
#include <string.h>

#include "app/AppSettings.h"
#include "app/CaptureFlow.h"
#include "app/CaptureParameters.h"
#include "app/CapturedImageList.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/ImageSelectionDlg.h"
#include "app/SelectTeethDlg.h"
#include "dental/KSPToothProgressionEntry.h"
#include "dicom/CapturedImageDataset.h"
#include "dicom/CodedEntries.h"
#include "dicom/DicomImageConversions.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxElementHelpers.h"
#include "display/KLPLayoutTile.h"
#include "framework/COleDateTime.h"
#include "framework/CWaitCursor.h"
#include "imaging/KIPImage.h"
#include "imaging/PackedDIB.h"
#include "imaging/ResizeAndPaste.h"
#include "support/MessageBoxes.h"
#include "support/ScopedLock.h"
#include "support/StringUtilities.h"
#include "support/Translator.h"

namespace {

// OnCaptureFinished compares the translation of this text with the result text of the exposure to
// tell a cancel from a failure. The wording must stay equal to what a cancel puts into resultText,
// or a cancel brings up the warning box.
constexpr char kTeethCancelled[] = "The user cancelled the tooth selection";
// Indexed by the status kind 1 to 4; kind 0 takes its own branch in OnCaptureStatus, so the first
// element is a filler. COLORREF keeps red in the lowest byte: 0x008000 is green, 0x800000 dark
// blue, 0x000080 dark red and 0xFF0000 bright blue.
constexpr COLORREF kStatusColours[] = {0, 0x008000, 0x800000, 0x000080, 0xFF0000};

// Cuts a 64-bit tooth mask into the two 32-bit halves that the capture context and the image list
// take. The mask 0x0000000500000003 gives low 3 and high 5.
void SplitMasks(std::uint64_t mask, std::uint32_t* low, std::uint32_t* high) {
  *low = static_cast<std::uint32_t>(mask);
  *high = static_cast<std::uint32_t>(mask >> 32);
}

// Stores the 64-bit id as two 32-bit words, low word first, so 0x100000002 becomes the words 2 and
// 1. A reader has to join them in the same order to get the id back.
void SetImageId(CKIPImage* image, std::uint64_t id) {
  image->SetExtraWords(static_cast<UINT>(id), static_cast<UINT>(id >> 32));
}

CString DescribeTeeth(std::uint64_t permanent, std::uint64_t deciduous, std::uint32_t chartType) {
  TeethSet numbering;
  {
    // The numbering is copied inside this block so that the settings lock is released before the
    // text is built.
    CKSPScopedLock lock(&SettingsLock());
    numbering = TeethConfiguration.m_teethSet;
  }
  CString text;
  DescribeTeethMasks(&text, permanent, deciduous, chartType, nullptr, numbering.permanentNumbering,
                     numbering.deciduousNumbering);
  return text;
}

// Laterality, orientation and coded teeth of a dataset from its new teeth.
void ApplyTeethToDataset(CKxDicomImageWrapper* wrapper, const TeethSet& teeth) {
  // 0020,0062 is Image Laterality and 0020,0020 is Patient Orientation in DICOM. Both are derived
  // from the same teeth as the coded anatomy below, so the three are set together and cannot
  // disagree after a change of teeth.
  wrapper->SetElementText(0x00200062, TeethToImageLaterality(&teeth), false);
  wrapper->SetElementText(0x00200020, TeethToPatientOrientation(&teeth), false);
  SetTeethAsPrimaryAnatomicStructures(wrapper->m_dataset, &teeth);
}

// The teeth the user picks, starting from teeth; false when cancelled.
bool AskTeeth(CWnd* owner, TeethSet* teeth) {
  // The dialog works on copies of the masks. The caller's set is written after OK alone, so a
  // cancel leaves it as it was and the callers can simply return.
  CSelectTeethDlg dialog(owner);
  dialog.m_chartType = GetPatientTeethSpecies();
  dialog.m_permanentMask = teeth->permanentMask;
  dialog.m_deciduousMask = teeth->deciduousMask;
  if (dialog.DoModal() != IDOK) return false;
  teeth->permanentMask = dialog.m_permanentMask;
  teeth->deciduousMask = dialog.m_deciduousMask;
  teeth->chartType = dialog.m_chartType;
  return true;
}

CString ModalityOfParameters() {
  // The copy has the size of the source field, and its last byte is forced to zero, so the
  // conversion to CString stops inside the buffer even when the field holds no terminator.
  char modality[sizeof CaptureParametersCopy.modality];
  std::memcpy(modality, CaptureParametersCopy.modality, sizeof modality);
  modality[sizeof modality - 1] = 0;
  return modality;
}

}  // namespace

// Status and the end of an exposure ---------------------------------------------

LRESULT CProgressionCaptureDlg::OnCaptureStatus(WPARAM kind, LPARAM lParam) {
  // lParam carries a pointer to the status text, and null counts as an empty text. Kind 0 is drawn
  // in black on a neutral ground, kinds 1 to 4 in white with a colour from the table, and a higher
  // kind changes no status but still redraws the selected tiles.
  const char* text = reinterpret_cast<const char*>(lParam);
  if (!text) text = "";
  if (kind == 0) {
    if (m_toothProgressionMode) m_strip.SetStatus(text, 0x000000, 0x808080, CLR_NONE);
    else m_tracker.SetSelectedTileStatus(&m_layout, text, 0x000000, GetSysColor(COLOR_BTNFACE));
  } else if (kind <= 4) {
    if (m_toothProgressionMode) m_strip.SetStatus(text, 0xFFFFFF, 0x000000, kStatusColours[kind]);
    else m_tracker.SetSelectedTileStatus(&m_layout, text, 0xFFFFFF, kStatusColours[kind]);
  }
  m_layoutView.RedrawSelectedTiles();
  return 0;
}

LRESULT CProgressionCaptureDlg::OnCaptureFinished(WPARAM exposure) {
  // A stopped exposure that ends late changes nothing.
  if (!m_runner.Finish(exposure)) return 1;
  // The target is the entry or tile selected now, at the end of the exposure, not the one selected
  // at its start. This fits PrepareEntryTeeth, which passes the teeth of a newly chosen entry to
  // the context while the exposure runs.
  CaptureThreadContext& context = m_runner.Context();
  const int index = m_toothProgressionMode ? m_strip.GetCurrentEntryIndex() : m_layout.GetFirstSelectedIndex();
  CKLPLayoutTile* tile = m_toothProgressionMode ? nullptr : m_layout.GetFirstSelectedTile();
  SetFocus();
  SetForegroundWindow();
  if (m_toothProgressionMode) {
    m_strip.ClearStatus();
  } else {
    m_tracker.RemoveAllStatusItems();
    m_layoutView.RedrawSelectedTiles();
  }
  UpdateButtons();
  // From here on this method owns the DIB handle. The local guard frees it on the early returns
  // below, which include an exposure that was stopped but still delivered a picture.
  HGLOBAL dib = context.TakeResultImage();
  struct DibOwner {
    HGLOBAL handle;
    ~DibOwner() {
      if (handle) GlobalFree(handle);
    }
  } owner{dib};
  if (context.EndedWithoutImage() || context.WasStopRequested()) return 1;
  // The message boxes, the tooth dialog and the preview below let window messages through. While
  // this flag is set, the strip and layout handlers refuse edits that could move or change
  // pictures in the middle of the completion.
  m_inCompletion = true;
  UpdateButtons();
  if (!dib) {
    // A cancelled tooth selection arrives here as a missing picture with a known text. It needs no
    // warning, as the user caused it; any other text is shown.
    if (std::strcmp(context.resultText, Translate(kTeethCancelled)) != 0)
      MessageBoxWarning(Translate("Unable to capture image"), "%s", context.resultText);
    m_inCompletion = false;
    UpdateButtons();
    return 1;
  }
  CKIPImage* image = ImportPackedDIB(dib);
  if (!image) MessageBoxWarning(Translate("Unable to capture image"), "%s", GetLastErrorText().GetString());
  // Both handlers take over the picture. They return it once the strip or the tracker has it, or
  // delete it and return null, so the pointer must not be used after a null result. The DIB is
  // passed along because the image list is filled from it.
  if (image) image = m_toothProgressionMode ? OnToothEntryCaptured(index, image, dib) : OnTileCaptured(index, tile, image, dib);
  // The DIB is freed before the next step, which may show a preview and start another exposure.
  // Clearing the guard's handle keeps its destructor from freeing the same memory a second time.
  GlobalFree(dib);
  owner.handle = nullptr;
  // A null picture skips the preview but not the search for the next entry. The call also clears
  // m_inCompletion, which is why that does not happen here.
  ContinueAfterCapture(image);
  return 1;
}

std::uint64_t CProgressionCaptureDlg::AddImage(HGLOBAL dib, std::uint64_t permanent, std::uint64_t deciduous,
                                               CKIPImage* image) {
  // Adds the DIB to m_images with its teeth, the progression name and the comment of the exposure,
  // then writes the new id into the picture so that the two can be matched later. Id 0 means
  // failure: the user has been warned by then, and the caller still owns the picture and must
  // delete it.
  std::uint32_t pl, ph, dl, dh;
  SplitMasks(permanent, &pl, &ph);
  SplitMasks(deciduous, &dl, &dh);
  const std::uint64_t id = AddCapturedImage(&m_images, dib, pl, ph, dl, dh, m_progression.m_name,
                                            m_runner.Context().imageComment);
  if (id == 0) {
    MessageBoxWarning(Translate("Unable to capture image"), "%s", GetLastErrorText().GetString());
    return 0;
  }
  SetImageId(image, id);
  return id;
}

CKIPImage* CProgressionCaptureDlg::OnToothEntryCaptured(int index, CKIPImage* image, HGLOBAL dib) {
  // Three cases meet here. A continuous entry stays in place and gets a filled copy in front of
  // it, a prompted entry turns into one with fixed teeth, and any other entry just receives the
  // picture.
  CaptureThreadContext& context = m_runner.Context();
  std::uint64_t permanent = 0, deciduous = 0;
  context.GetTeethMasks(&permanent, &deciduous);
  // Kept for the next exposure: PrepareEntryTeeth starts a CaptureContinuous entry from these
  // masks instead of the teeth stored in the entry.
  m_runningTeeth.permanentMask = permanent;
  m_runningTeeth.deciduousMask = deciduous;
  // The index is -1 when the strip has no current entry. The picture then has no place to go and
  // is deleted, since ownership has already passed to this method.
  if (index < 0 || index >= m_progression.m_entries.GetSize()) {
    delete image;
    return nullptr;
  }
  _KSPToothProgressionEntry* entry = &m_progression.m_entries[index];
  // For this type the teeth are asked for after the exposure, and just when the modality is empty
  // or IO. The answer goes into the context and also into the entry, so the next exposure on this
  // entry starts from the teeth chosen last.
  if (entry->captureType == CaptureContinuousPromptAfter) {
    const CString modality = ModalityOfParameters();
    if (modality.IsEmpty() || modality.CompareNoCase("IO") == 0) {
      CSelectTeethDlg dialog(this);
      dialog.m_chartType = GetPatientTeethSpecies();
      dialog.m_permanentMask = permanent;
      dialog.m_deciduousMask = deciduous;
      dialog.DoModal();
      permanent = dialog.m_permanentMask;
      deciduous = dialog.m_deciduousMask;
      std::uint32_t pl, ph, dl, dh;
      SplitMasks(permanent, &pl, &ph);
      SplitMasks(deciduous, &dl, &dh);
      context.SetTeethMasks(pl, ph, dl, dh);
      entry->teeth.permanentMask = permanent;
      entry->teeth.deciduousMask = deciduous;
    }
  }
  if (IsContinuousEntry(entry)) {
    // The image list comes first, so that a picture it refuses never reaches the progression or
    // the strip.
    if (AddImage(dib, permanent, deciduous, image) == 0) {
      delete image;
      return nullptr;
    }
    // The entry is copied by value before the insertion, because InsertAt may move the array and
    // leave the entry pointer dangling. With a continuous entry at index 3, the filled copy takes
    // index 3 and the continuous entry moves to 4, ready for the next picture.
    _KSPToothProgressionEntry copy = *entry;
    copy.captureType = CaptureForGivenTeeth;
    copy.teeth.permanentMask = permanent;
    copy.teeth.deciduousMask = deciduous;
    m_progression.m_entries.InsertAt(index, copy);
    // The strip gets its new cell at the same index as the progression. Other methods use one
    // index for both, so the two insertions belong together.
    m_strip.InsertEntryWithImage(static_cast<std::uint32_t>(index), image);
    return image;
  }
  // Once the prompt has been answered, the entry is turned into one for given teeth. The strip
  // cell gets the same masks and type, so that what it shows agrees with the progression.
  if (entry->captureType == CapturePromptForTeeth) {
    entry->teeth.permanentMask = permanent;
    entry->teeth.deciduousMask = deciduous;
    entry->captureType = CaptureForGivenTeeth;
    if (CKCTRLPToothControl_ProgressionProgressEntry* cell = m_strip.GetEntry(static_cast<std::uint32_t>(index))) {
      cell->m_entry.teeth.permanentMask = permanent;
      cell->m_entry.teeth.deciduousMask = deciduous;
      cell->m_entry.captureType = CaptureForGivenTeeth;
    }
  }
  if (AddImage(dib, permanent, deciduous, image) == 0) {
    delete image;
    return nullptr;
  }
  // After this call the strip holds the picture, so it is returned rather than deleted even if
  // saving it as you go does not happen.
  m_strip.AddImage(static_cast<std::uint32_t>(index), image);
  SaveImageAsYouGo(&m_images, image);
  return image;
}

CKIPImage* CProgressionCaptureDlg::OnTileCaptured(int index, CKLPLayoutTile* tile, CKIPImage* image, HGLOBAL dib) {
  // Builds the text shown with the tile, adds the picture to the image list and then hands it to
  // the tracker. The order matters for the text: the line about saving can be added after the save
  // has been tried, but must be there before the tracker receives the text.
  CaptureThreadContext& context = m_runner.Context();
  std::uint64_t permanent = 0, deciduous = 0;
  context.GetTeethMasks(&permanent, &deciduous);
  CString text;
  if (tile) {
    // strncpy writes no terminator when the modality has 31 or more characters, so byte 31 is set
    // to zero by hand.
    std::strncpy(CaptureParametersCopy.modality, tile->m_modality, 31);
    CaptureParametersCopy.modality[31] = 0;
    text = FormatTranslated("Modality: %s", tile->m_modality.GetString());
    if (permanent || deciduous) {
      const CString teeth = DescribeTeeth(permanent, deciduous, GetPatientTeethSpecies());
      AppendFormattedWithSeparator(text, "\n", "%s", FormatTranslated("Teeth: %s", teeth.GetString()).GetString());
    }
  }
  if (AddImage(dib, permanent, deciduous, image) == 0) {
    delete image;
    return nullptr;
  }
  if (SaveImageAsYouGo(&m_images, image))
    AppendFormattedWithSeparator(text, "\n", "%s", Translate("Saved As You Go").GetString());
  // Without a selected tile, or when the tracker does not accept the picture, nothing else holds
  // it, so it is deleted here and null tells the caller not to preview it.
  if (index < 0 || !m_tracker.AddImageAtTileIndex(&m_layout.GetTiles(), index, false, image, true, text, true)) {
    delete image;
    return nullptr;
  }
  m_layoutView.RefreshSelectedTiles();
  return image;
}

void CProgressionCaptureDlg::ContinueAfterCapture(CKIPImage* image) {
  CaptureThreadContext& context = m_runner.Context();
  std::uint32_t showPreview = 0, seconds = 0;
  {
    // Both settings are read under one lock and copied, so the lock is not held while the preview
    // is on screen.
    CKSPScopedLock lock(&SettingsLock());
    showPreview = TheAppSettings.showPreview;
    seconds = TheAppSettings.previewSeconds;
  }
  if (showPreview && image && WrapperOf(image)) ShowCapturedImagePreview(this, image, 0, 146, 0xC0C0C0, seconds);
  // Cleared after the preview, so strip and layout edits stay blocked while it is shown, and
  // before any return, so that they work again once the run ends.
  m_inCompletion = false;
  if (context.flags & CaptureSingleTake) {
    UpdateButtons();
    return;
  }
  // The context remembers where the run began. The search goes round from the current entry and
  // gives up on reaching that start, which ends the run.
  const int next = FindNextEntry(context.startIndex);
  if (next < 0) {
    UpdateButtons();
    return;
  }
  // The selection has to move before StartEntryCapture, because the new exposure takes its entry
  // or tile and its teeth from whatever is selected then.
  if (m_toothProgressionMode) {
    m_strip.SetCurrentEntry(static_cast<std::uint32_t>(next), true);
  } else {
    m_chart.SetCurrentEntry(next);
    m_chart.Invalidate(FALSE);
    m_layout.SelectTile(next, true);
    m_layoutView.Invalidate(FALSE);
  }
  StartEntryCapture(CaptureContinue);
}

bool CProgressionCaptureDlg::IsContinuousIndex(int index) const {
  return index >= 0 && index < m_progression.m_entries.GetSize() && IsContinuousEntry(&m_progression.m_entries[index]);
}

int CProgressionCaptureDlg::FindNextEntry(int startIndex) {
  // Looks for the next place without a picture, going round past the end. With 4 entries and start
  // and current both 2, it tries 3, 0 and 1 and then returns -1 on meeting 2 again. The start must
  // be a valid index, since meeting it is what ends the loop when all places are filled. A
  // negative start gives -1 at once.
  if (startIndex < 0) return -1;
  if (m_toothProgressionMode) {
    const int count = m_strip.GetEntryCount();
    int current = m_strip.GetCurrentEntryIndex();
    // With no current entry the search begins at the first one, without checking whether it
    // already has a picture.
    if (current < 0) return count > 0 ? 0 : -1;
    // A continuous entry is its own successor: its pictures go into copies in front of it, so it
    // remains open for more.
    if (IsContinuousIndex(current)) return current;
    for (;;) {
      current = (current + 1) % count;
      if (current == startIndex) return -1;
      if (!m_strip.GetFirstImage(static_cast<std::uint32_t>(current))) return current;
    }
  }
  const int count = m_layout.GetTileCount();
  int current = m_layout.GetFirstSelectedIndex();
  if (current < 0) return count > 0 ? 0 : -1;
  for (;;) {
    current = (current + 1) % count;
    if (current == startIndex) return -1;
    // The layout search differs from the one above in two ways: it asks the tracker whether a
    // place is filled, and it knows no continuous entries.
    if (!m_tracker.TileAtIndexHasImage(&m_layout.GetTiles(), current)) return current;
  }
}

// The exposure ------------------------------------------------------------------

void CProgressionCaptureDlg::StartEntryCapture(std::uint32_t flags) {
  // The callback fills the context from the current selection: the entry in tooth mode, or null if
  // the index lies outside the progression, and otherwise the selected tile. PrepareEntryTeeth
  // then adds the masks that go with it.
  m_runner.Start(flags, [this](CaptureThreadContext& context) {
    if (m_toothProgressionMode) {
      const int index = m_strip.GetCurrentEntryIndex();
      context.SetEntry(index >= 0 && index < m_progression.m_entries.GetSize() ? &m_progression.m_entries[index]
                                                                               : nullptr);
    } else {
      context.SetTile(m_layout.GetFirstSelectedTile());
    }
    PrepareEntryTeeth();
  });
  UpdateButtons();
}

BOOL CProgressionCaptureDlg::StopCapture() { return m_runner.StopCapture(); }

void CProgressionCaptureDlg::PrepareEntryTeeth() {
  // Brings the context in line with the current selection. It is called at the start of an
  // exposure and again when the selection changes, so a running exposure ends with the teeth of
  // the entry that will receive its picture.
  CaptureThreadContext& context = m_runner.Context();
  std::uint64_t permanent = 0, deciduous = 0;
  if (!m_toothProgressionMode) {
    CKLPLayoutTile* tile = m_layout.GetFirstSelectedTile();
    if (tile) {
      permanent = tile->m_permanentMask;
      deciduous = tile->m_deciduousMask;
      context.SetTile(tile);
    }
  } else {
    const int index = m_strip.GetCurrentEntryIndex();
    if (index >= 0 && index < m_progression.m_entries.GetSize()) {
      _KSPToothProgressionEntry* entry = &m_progression.m_entries[index];
      // A continuous entry has no fixed teeth and goes on with those of the last finished
      // exposure. The other types bring their own masks and are also set as the entry of the
      // context.
      if (entry->captureType == CaptureContinuous) {
        permanent = m_runningTeeth.permanentMask;
        deciduous = m_runningTeeth.deciduousMask;
      } else {
        permanent = entry->teeth.permanentMask;
        deciduous = entry->teeth.deciduousMask;
        context.SetEntry(entry);
      }
    }
  }
  std::uint32_t pl, ph, dl, dh;
  SplitMasks(permanent, &pl, &ph);
  SplitMasks(deciduous, &dl, &dh);
  // The masks are written even when nothing is selected. They are zero then, which removes those
  // of an earlier selection.
  context.SetTeethMasks(pl, ph, dl, dh);
}

// Chart, strip and layout view ---------------------------------------------------

LRESULT CProgressionCaptureDlg::OnChartNotify(LPARAM index) {
  // In tooth mode just the strip is moved. In layout mode the chart, the layout selection and the
  // status item follow the click, and the teeth are prepared last because they are read from the
  // newly selected tile.
  if (m_toothProgressionMode) {
    m_strip.SetCurrentEntry(static_cast<std::uint32_t>(index), true);
    return 1;
  }
  m_chart.SetCurrentEntry(static_cast<int>(index));
  m_chart.Invalidate(FALSE);
  m_layout.SelectTile(static_cast<int>(index), true);
  m_tracker.MoveStatusToSelectedTile(&m_layout);
  m_layoutView.Invalidate(FALSE);
  PrepareEntryTeeth();
  UpdateButtons();
  return 1;
}

LRESULT CProgressionCaptureDlg::OnStripNotify(WPARAM code, LPARAM lParam) {
  const int index = static_cast<int>(lParam);
  // Code 1 reports a new current entry and is handled at any time. Codes 2 to 5 open, move or
  // change pictures, so they are ignored while an exposure runs or its completion is still under
  // way.
  switch (code) {
    case 1:
      m_chart.SetCurrentEntry(index);
      m_chart.Invalidate(FALSE);
      // Also while an exposure runs: the entry chosen now receives its image.
      PrepareEntryTeeth();
      break;
    case 2:
      if (!IsCaptureRunning() && !m_inCompletion) ShowEntryImage(m_strip.GetFirstImage(static_cast<std::uint32_t>(index)));
      break;
    case 3:
      if (!IsCaptureRunning() && !m_inCompletion) MoveStripImage();
      break;
    case 4:
      if (!IsCaptureRunning() && !m_inCompletion) {
        CArray<CKIPImage*> images;
        m_strip.GetImages(static_cast<std::uint32_t>(index), images);
        ChoosePrimaryImage(images, false, 0, index);
      }
      break;
    case 5:
      if (!IsCaptureRunning() && !m_inCompletion) ChangeStripEntryTeeth(index);
      break;
    default:
      break;
  }
  UpdateButtons();
  return 0;
}

void CProgressionCaptureDlg::ShowEntryImage(CKIPImage* image) {
  CKxDicomImageWrapper* wrapper = WrapperOf(image);
  // A missing wrapper ends the call before the check for saved pictures, so an entry without a
  // picture does nothing when opened.
  if (!wrapper || RefuseOnSavedImage(wrapper)) return;
  ShowAdvancedDisplay(wrapper);
}

void CProgressionCaptureDlg::MoveStripImage() {
  // All the checks stand before the first change, so a refused drop leaves both entries as they
  // were.
  int from = -1, to = -1;
  m_strip.GetDropIndexes(&from, &to);
  const int count = m_progression.m_entries.GetSize();
  if (from < 0 || to < 0 || from >= count || to >= count) return;
  CKIPImage* image = m_strip.GetFirstImage(static_cast<std::uint32_t>(from));
  if (!image) return;
  // A continuous entry passes its pictures to copies in front of it and holds none itself, so
  // nothing may be dropped on it.
  if (IsContinuousIndex(to)) {
    MessageBoxWarning(Translate("Drag-And-Drop Error"), "%s",
                      Translate("You cannot drag-and-drop images onto continuous entries.").GetString());
    return;
  }
  if (IsImageSavedAsYouGo(&m_images, image)) {
    RefuseOnSavedImage(WrapperOf(image));
    return;
  }
  // The same picture object is taken from one entry and given to the other, without a copy or a
  // new id.
  m_strip.RemoveFirstImage(static_cast<std::uint32_t>(from));
  m_strip.AddImage(static_cast<std::uint32_t>(to), image);
  if (CKxDicomImageWrapper* wrapper = WrapperOf(image)) {
    // The dataset must name the teeth of the entry the picture now belongs to. The set is a copy,
    // so putting in the patient's chart type does not alter the entry.
    TeethSet teeth = m_progression.m_entries[to].teeth;
    teeth.chartType = GetPatientTeethSpecies();
    ApplyTeethToDataset(wrapper, teeth);
  }
}

void CProgressionCaptureDlg::ChoosePrimaryImage(const CArray<CKIPImage*>& images, bool layoutTile,
                                                std::uint64_t tileId, int index) {
  // Serves both views: tileId matters for a layout tile alone and index for a strip entry alone.
  // With fewer than two pictures there is nothing to choose.
  if (images.GetSize() < 2) return;
  CImageSelectionDlg dialog(this);
  for (int i = 0; i < images.GetSize(); ++i) {
    CKxDicomImageWrapper* wrapper = WrapperOf(images[i]);
    // The pictures of the existing series are found through their UID instead. One picture without
    // a wrapper ends the whole call, because skipping it would shift the dialog's list against
    // images and the chosen index would then pick the wrong picture.
    if (!wrapper && layoutTile) wrapper = FindExistingSeriesWrapper(images[i]);
    if (!wrapper) return;
    dialog.m_images.Add(wrapper);
  }
  dialog.m_nSelectedIndex = 0;
  dialog.m_strPrompt = Translate("Please select which image should be the primary image for this entry");
  if (dialog.DoModal() != IDOK) return;
  const int chosen = static_cast<int>(dialog.m_nSelectedIndex);
  if (chosen < 0 || chosen >= images.GetSize()) return;
  if (layoutTile) {
    m_tracker.SetPrimaryImage(tileId, images[chosen]);
  } else {
    m_strip.MoveImageToFront(static_cast<std::uint32_t>(index), images[chosen]);
  }
}

void CProgressionCaptureDlg::ChangeStripEntryTeeth(int index) {
  CKIPImage* image = m_strip.GetFirstImage(static_cast<std::uint32_t>(index));
  CKxDicomImageWrapper* wrapper = WrapperOf(image);
  if (!wrapper || RefuseOnSavedImage(wrapper)) return;
  // The dialog starts from the teeth in the dataset, which may differ from the progression's after
  // an earlier change. The result goes to the dataset and to the strip, so that both show the same
  // teeth.
  TeethSet teeth = GetTeethFromDataset(wrapper->m_dataset);
  if (!AskTeeth(this, &teeth)) return;
  ApplyTeethToDataset(wrapper, teeth);
  m_strip.SetEntryTeethSet(static_cast<std::uint32_t>(index), teeth);
}

void CProgressionCaptureDlg::SetTileText(CKLPLayoutTile* tile, const TeethSet& teeth) {
  // Replaces the whole text of the tile's primary picture, in the form OnTileCaptured uses. The
  // line about a saved picture is not rebuilt; both callers turn saved pictures away before they
  // come here.
  CString text = FormatTranslated("Modality: %s", tile->m_modality.GetString());
  if (teeth.permanentMask || teeth.deciduousMask) {
    const CString described = DescribeTeeth(teeth.permanentMask, teeth.deciduousMask, GetPatientTeethSpecies());
    AppendFormattedWithSeparator(text, "\n", "%s", FormatTranslated("Teeth: %s", described.GetString()).GetString());
  }
  m_tracker.SetPrimaryImageText(tile->GetID(), text);
  m_layoutView.RedrawTile(tile);
}

LRESULT CProgressionCaptureDlg::OnLayoutViewNotify(WPARAM code, CKLPLayoutTile* tile) {
  // The picture is looked up once for all codes and is null without a tile. Code 6 is a question,
  // answered with 1 when the picture may be dragged and 0 when not; the other codes return 1
  // whether or not they did anything.
  CKIPImage* image = tile ? m_tracker.GetTileImage(tile->GetID(), true) : nullptr;
  const bool busy = IsCaptureRunning() || m_inCompletion;
  switch (code) {
    case 1: {
      m_tracker.MoveStatusToSelectedTile(&m_layout);
      m_layoutView.RedrawSelectedTiles();
      CKLPLayoutTile* selected = m_layout.GetFirstSelectedTile();
      // The tile ID serves as the index of the chart entry, and -1 clears the chart's selection
      // when no tile is selected.
      m_chart.SetCurrentEntry(selected ? static_cast<int>(selected->GetID()) : -1);
      m_chart.Invalidate(FALSE);
      PrepareEntryTeeth();
      break;
    }
    case 2: {
      if (busy) break;
      // Pictures of the existing series are turned away first, with a message that names the
      // operation. The return skips UpdateButtons, as nothing has changed.
      if (RefuseOnExistingImage(image, Translate("Advanced Image Edit"))) return 1;
      if (CKxDicomImageWrapper* wrapper = WrapperOf(image)) ShowAdvancedDisplay(wrapper);
      break;
    }
    case 3: {
      if (busy) break;
      if (RefuseOnExistingImage(image, Translate("Change Teeth"))) return 1;
      CKxDicomImageWrapper* wrapper = WrapperOf(image);
      if (!tile || !wrapper || RefuseOnSavedImage(wrapper)) break;
      TeethSet teeth = GetTeethFromDataset(wrapper->m_dataset);
      if (!AskTeeth(this, &teeth)) break;
      ApplyTeethToDataset(wrapper, teeth);
      SetTileText(tile, teeth);
      break;
    }
    case 4: {
      if (busy || !tile) break;
      CArray<CKIPImage*> images;
      m_tracker.GetTileImages(tile->GetID(), &images);
      if (images.GetSize() >= 2) {
        ChoosePrimaryImage(images, true, tile->GetID(), -1);
        // The tile is refreshed even after a cancel, which costs a redraw but needs no result from
        // the dialog.
        m_layoutView.RefreshTile(tile);
      }
      break;
    }
    case 5: {
      // The picture is read from the tile passed in and takes over that tile's teeth. The chart
      // type stays as the dataset has it, since just the two masks are replaced.
      if (RefuseOnExistingImage(image, Translate("Drag And Drop"))) return 1;
      CKxDicomImageWrapper* wrapper = WrapperOf(image);
      if (RefuseOnSavedImage(wrapper)) return 1;
      if (tile && wrapper) {
        TeethSet teeth = GetTeethFromDataset(wrapper->m_dataset);
        teeth.permanentMask = tile->m_permanentMask;
        teeth.deciduousMask = tile->m_deciduousMask;
        ApplyTeethToDataset(wrapper, teeth);
        SetTileText(tile, teeth);
      }
      break;
    }
    case 6:
      // The conditional covers the whole chain of ors: a busy dialog, a saved picture or one of
      // the existing series each give 0.
      return busy || IsImageSavedAsYouGo(&m_images, image) || IsExistingSeriesImage(image) ? 0 : 1;
    default:
      break;
  }
  UpdateButtons();
  return 1;
}

// Existing images -------------------------------------------------------------------

CString* DescribeExistingImage(CString* out, CKxDicomImageWrapper* wrapper, std::uint8_t* putInFront) {
  *out = "";
  // The text is already empty here, so a null wrapper yields an empty description and leaves
  // putInFront untouched.
  if (!wrapper) return out;
  CString& text = *out;
  text = Translate("Existing Series Image");
  const Kx::Dicom::Dataset& dataset = wrapper->m_dataset;
  const TeethSet teeth = GetTeethFromDataset(dataset);
  auto line = [&](const CString& value) { AppendFormattedWithSeparator(text, "\n", "%s", value.GetString()); };
  if (teeth.permanentMask || teeth.deciduousMask) {
    // The species comes from the dataset rather than from the patient settings used for new
    // pictures, so the teeth are named by the chart the picture was stored with.
    const CString described =
        DescribeTeeth(teeth.permanentMask, teeth.deciduousMask, GetDatasetTeethSpecies(dataset));
    line(FormatTranslated("Teeth: %s", described.GetString()));
  }
  const CString bodyPart = GetElementText(dataset, 0x00180015);
  if (!bodyPart.IsEmpty()) line(FormatTranslated("Body Part: %s", bodyPart.GetString()));
  const CString modality = GetElementText(dataset, 0x00080060);
  if (!modality.IsEmpty()) line(FormatTranslated("Modality: %s", modality.GetString()));
  const double taken = GetImageAcquisitionDateTime(dataset);
  // Zero stands for an unknown time and adds no line. Otherwise the year gets four digits and the
  // month and day two, so month 3 is written as 03.
  if (taken != 0) {
    const COleDateTime date(taken);
    CString day;
    day.Format("%04d/%02d/%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    line(FormatTranslated("Taken: %s", day.GetString()));
  }
  // Ghosted is tested first, so a picture that is both ghosted and retaken gets the ghosted line
  // alone. Either state clears putInFront, which is never set to 1 here; the caller has to start
  // it at 1. A derived picture gets a line but keeps its place.
  if (!HasPrimaryOrSecondaryImageType(dataset) || IsGhostedImage(dataset)) {
    line(Translate("Ghosted"));
    if (putInFront) *putInFront = 0;
  } else if (IsRetakenImage(dataset)) {
    line(Translate("Retaken"));
    if (putInFront) *putInFront = 0;
  }
  if (IsDerivedImage(dataset, nullptr)) line(Translate("Derived Image"));
  return out;
}

bool IsExistingSeriesImage(const CKIPImage* image) {
  return FindExistingSeriesWrapper(image) != nullptr;
}

CKxDicomImageWrapper* FindExistingSeriesWrapper(const CKIPImage* image) {
  // An empty text would match a wrapper without a UID.
  if (!image || image->GetExtraText().IsEmpty()) return nullptr;
  // A thumbnail is matched by the SOP Instance UID that AddExistingImages stores in its extra
  // text. Null list elements are skipped.
  for (int i = 0; i < ExistingSeriesList.GetCount(); ++i) {
    CKxDicomImageWrapper* wrapper = ExistingSeriesList.GetAt(i);
    if (wrapper && wrapper->HasSOPInstanceUID(image->GetExtraText())) return wrapper;
  }
  return nullptr;
}

bool CProgressionCaptureDlg::RefuseOnExistingImage(CKIPImage* image, const char* operation) {
  // Returns true after showing the message, so callers stop on true. A null picture matches
  // nothing and gives false.
  if (!IsExistingSeriesImage(image)) return false;
  MessageBoxWarning(Translate("Existing Image Selected"), "%s",
                    FormatTranslated("You cannot do '%s' on existing images.  These need to be modified in the main "
                                     "application",
                                     operation)
                        .GetString());
  return true;
}

void CProgressionCaptureDlg::AddExistingImages() {
  if (m_toothProgressionMode) return;
  CWaitCursor wait;
  for (int i = 0; i < ExistingSeriesList.GetCount(); ++i) {
    CKxDicomImageWrapper* wrapper = ExistingSeriesList.GetAt(i);
    if (!wrapper || wrapper->GetRecordCount() < 1) continue;
    CKIPImage* first = wrapper->GetImage(0);
    if (!first) continue;
    // The layout gets a reduced copy that fits 384 by 384, and a full clone if resizing fails.
    // Either is a new object, so the wrapper's own picture is not handed to the tracker.
    CKIPImage* thumbnail = ResizeImageToFit(first, 384, 384, nullptr);
    if (!thumbnail) thumbnail = first->Clone(true);
    if (!thumbnail) continue;
    // This UID is the link back to the wrapper. Without it the thumbnail would not be recognised
    // as existing, and the refusals for such pictures would not apply.
    thumbnail->SetExtraText(wrapper->GetSOPInstanceUID());
    std::uint8_t putInFront = 1;
    CString text;
    DescribeExistingImage(&text, wrapper, &putInFront);
    const TeethSet teeth = GetTeethFromDataset(wrapper->m_dataset);
    std::uint32_t pl, ph, dl, dh;
    SplitMasks(teeth.permanentMask, &pl, &ph);
    SplitMasks(teeth.deciduousMask, &dl, &dh);
    // The thumbnail is passed as owned, so the call below either gives it to the tracker or
    // deletes it.
    AddExistingImageToLayout(thumbnail, true, text, pl, ph, dl, dh, putInFront != 0);
  }
}

void CProgressionCaptureDlg::AddExistingImageToLayout(CKIPImage* image, bool owned, const char* text,
                                                       std::uint32_t permanentLow, std::uint32_t permanentHigh,
                                                       std::uint32_t deciduousLow, std::uint32_t deciduousHigh,
                                                       bool putInFront) {
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 2 give 0x100000002.
  const std::uint64_t permanent = std::uint64_t{permanentHigh} << 32 | permanentLow;
  const std::uint64_t deciduous = std::uint64_t{deciduousHigh} << 32 | deciduousLow;
  CArray<CKLPLayoutTile*> matches;
  m_layout.FindMatchingTiles(&matches, nullptr, 0, 0, permanent, deciduous);
  CKLPLayoutTile* tile = nullptr;
  // The looser search runs just when no tile matches. Among several matches the first one without
  // a picture wins, otherwise the last: if the first of three is filled and the others are empty,
  // the second is taken; if all are filled, the third.
  if (matches.GetSize() == 0) {
    tile = m_layout.FindBestMatchingTile(nullptr, 0, 0, permanent, deciduous, 0.25);
  } else if (matches.GetSize() == 1) {
    tile = matches[0];
  } else {
    tile = matches[matches.GetSize() - 1];
    for (int i = 0; i < matches.GetSize(); ++i) {
      if (m_tracker.GetTileItemCount(matches[i]->GetID()) == 0) {
        tile = matches[i];
        break;
      }
    }
  }
  if (!tile) {
    // No tile fits, so an owned picture is deleted here; one that is not owned stays with the
    // caller.
    if (owned) delete image;
    return;
  }
  m_tracker.AddImage(tile->GetID(), false, image, owned, text, putInFront);
}

// Endo series ---------------------------------------------------------------------------

bool CProgressionCaptureDlg::StartEndoSeries() {
  // Puts a copy of the one existing image in front of the current continuous entry, as if it had
  // just been captured, and then moves on to an empty entry. On false the caller finds the reason
  // in the last error text.
  const int index = m_strip.GetCurrentEntryIndex();
  if (ExistingSeriesList.GetCount() != 1) {
    AssignLastErrorText(Translate("An internal error occurred.  There was not a single base image specified from "
                                  "which the new endo series will be generated."));
    return false;
  }
  CKxDicomImageWrapper* base = ExistingSeriesList.GetAt(0);
  HGLOBAL dib = base ? GetDicomFrameAsPackedDIB(base->m_dataset, 0, true) : nullptr;
  if (!dib) {
    AssignLastErrorText(Translate("The base image could not be read."));
    return false;
  }
  std::unique_ptr<CKIPImage> image(ImportPackedDIB(dib));
  // The smart pointer deletes the picture on this return, but the DIB is a plain handle and must
  // be freed by hand. The current entry must be continuous, as the copy is inserted in front of
  // it.
  if (!image || !IsContinuousIndex(index)) {
    GlobalFree(dib);
    AssignLastErrorText(Translate("The base image could not be read."));
    return false;
  }
  std::uint64_t permanent = 0, deciduous = 0;
  m_runner.Context().GetTeethMasks(&permanent, &deciduous);
  _KSPToothProgressionEntry copy = m_progression.m_entries[index];
  copy.captureType = CaptureForGivenTeeth;
  copy.teeth.permanentMask = permanent;
  copy.teeth.deciduousMask = deciduous;
  std::uint32_t pl, ph, dl, dh;
  SplitMasks(permanent, &pl, &ph);
  SplitMasks(deciduous, &dl, &dh);
  const std::uint64_t id =
      AddCapturedImage(&m_images, dib, pl, ph, dl, dh, m_progression.m_name, m_runner.Context().imageComment);
  GlobalFree(dib);
  // Nothing has been inserted yet, so a failure to add the image leaves the progression and the
  // strip unchanged.
  if (id == 0) return false;
  SetImageId(image.get(), id);
  m_progression.m_entries.InsertAt(index, copy);
  // release hands the picture to the strip; keeping it in the smart pointer would delete it at the
  // end of this method while the strip still shows it.
  m_strip.InsertEntryWithImage(static_cast<std::uint32_t>(index), image.release());
  // The new dataset is found by its id and then given the base image's times, a reference to it as
  // the source and a comment, so the duplicate does not pass for a new exposure.
  if (CKxDicomImageWrapper* added = m_images.FindByImageId(id)) {
    CopyAcquisitionAndContentDateTime(base->m_dataset, added->m_dataset);
    AddSourceImageReference(base->m_dataset, added->m_dataset);
    AddImageComment(added->m_dataset, "Image duplicated to create a new continuous endo series", true, "\n");
  }
  // With the continuous entry at 0, the copy now has index 0 and the continuous entry 1. The
  // search gives 1 whether the strip's current entry is still 0 or has moved along to 1.
  const int next = FindNextEntry(index);
  if (next >= 0) m_strip.SetCurrentEntry(static_cast<std::uint32_t>(next), true);
  else UpdateButtons();
  return true;
}
