/*
 * Connects a tooth chart to its dialog and to the shared tooth configuration. BindTeethChoiceChart
 * comes first and gives the chart the caller's teeth and definitions, which must live as long as
 * the chart uses them. When the chart notifies the owner, ReadConfirmedTeeth fetches the result.
 * The options and the dentition shown are written back under the settings lock, the latter while
 * the chart still has its window.
 */
#include "app/TeethChoiceChart.h"

#include "app/AppSettings.h"
#include "app/ConfigurationTEETHDEF.h"
#include "controls/ControlStyling.h"
#include "controls/KCTRLPButtonWithHelp.h"
#include "resources/ControlResources.h"
#include "resources/SelectionResources.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"

namespace {

constexpr COLORREF kIconAreaColor = 0xC0C0C0;

}  // namespace

void BindTeethChoiceChart(CKCTRLPToothSelectionControl& chart, CWnd* owner, TeethSet& teeth,
                          TeethDefinitionSet& definitions, std::uint64_t permanentMask,
                          std::uint64_t deciduousMask, UINT chartType) {
  UINT permanentShown = 1;
  {
    CKSPScopedLock lock(&SettingsLock());
    teeth = TeethConfiguration.m_teethSet;
    permanentShown = TeethConfiguration.m_permanentShown;
    // The dialog may run on the capture worker while the interface thread
    // uses the loaded set: the chart keeps its marks in a copy.
    definitions = TheTeethDefinitionSet;
  }
  // Set after the copy, which would otherwise overwrite them with the configuration's own masks
  // and species.
  teeth.permanentMask = permanentMask;
  teeth.deciduousMask = deciduousMask;
  teeth.chartType = chartType;
  chart.SetTeethDefinitionSet(&definitions);
  chart.SetTeethSet(&teeth, true);
  chart.m_permanentShown = 1;
  // Deciduous teeth are restored only on a human chart; other species start on the permanent ones.
  if (permanentShown == 0 && chart.m_chartType == TeethChartHuman) chart.ShowDeciduousTeeth(false);
  chart.m_owner = owner;
  chart.m_markingFinishedNotify = {WM_USER, kTeethConfirmed};
  chart.SelectMarkedTeeth();
}

bool ReadConfirmedTeeth(const CKCTRLPToothSelectionControl& chart, std::uint64_t* permanentMask,
                        std::uint64_t* deciduousMask, UINT* chartType) {
  *permanentMask = 0;
  *deciduousMask = 0;
  // One mask is filled at most: with permanent teeth shown, the deciduous mask stays 0 even if the
  // chart was opened with deciduous teeth.
  if (chart.IsPermanentDentition()) *permanentMask = chart.GetMarkedTeethMask();
  else *deciduousMask = chart.GetMarkedTeethMask();
  *chartType = chart.m_chartType;
  return *permanentMask != 0 || *deciduousMask != 0;
}

// Pass the same set that was bound to the chart, since the menu's changes are read from it. The
// lock is taken after the menu call, and the masks are not stored.
void ShowTeethChoiceOptions(CKCTRLPToothSelectionControl& chart, CKCTRLPButtonWithHelp& button,
                            const TeethSet& teeth) {
  CRect rect;
  button.GetWindowRect(&rect);
  chart.ShowOptionsMenu(rect.right, rect.top, true, true, true, true);
  {
    CKSPScopedLock lock(&SettingsLock());
    TeethConfiguration.m_teethSet.chartType = teeth.chartType;
    TeethConfiguration.m_teethSet.permanentNumbering = teeth.permanentNumbering;
    TeethConfiguration.m_teethSet.deciduousNumbering = teeth.deciduousNumbering;
  }
  button.Invalidate(TRUE);
}

void StoreDentitionShown(const CKCTRLPToothSelectionControl& chart) {
  // Without a window the stored dentition is left unchanged.
  if (!chart.GetSafeHwnd()) return;
  CKSPScopedLock lock(&SettingsLock());
  TeethConfiguration.m_permanentShown = chart.IsPermanentDentition() ? 1 : 0;
}

void StyleTeethChoiceButtons(CKCTRLPButtonWithHelp* cancel, CKCTRLPButtonWithHelp* options) {
  StyleHelpButton(cancel, IDB_BUTTON_CANCEL, kIconAreaColor, Translate("Cancels the current image acquisition."));
  StyleHelpButton(options, IDB_TOOTH_CONTROL, kIconAreaColor,
                  Translate("Changes the characteristics of the tooth control."));
  options->SetWindowText(Translate("Tooth Control"));
}
