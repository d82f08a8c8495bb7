// The tooth chart on which both teeth dialogs take the teeth of one image:
// bound to copies of the tooth configuration and definitions, it tells its
// dialog with WM_USER (wParam kTeethConfirmed) when the user has marked
// teeth, and its options go back into the tooth configuration.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/KCTRLPToothSelectionControl.h"
#include "dental/TeethDefinitionSet.h"
#include "dental/TeethSet.h"

class CKCTRLPButtonWithHelp;

constexpr WPARAM kTeethConfirmed = 1;

// Binds the chart to teeth (the configuration's set with these masks and
// chart type) and to definitions (a copy of the loaded set), on the
// dentition last shown, notifying owner.
void BindTeethChoiceChart(CKCTRLPToothSelectionControl& chart, CWnd* owner, TeethSet& teeth,
                          TeethDefinitionSet& definitions, std::uint64_t permanentMask,
                          std::uint64_t deciduousMask, UINT chartType);
// The marked teeth in the mask of the dentition shown (the other zero) and
// the chart's species; false when no tooth is marked.
bool ReadConfirmedTeeth(const CKCTRLPToothSelectionControl& chart, std::uint64_t* permanentMask,
                        std::uint64_t* deciduousMask, UINT* chartType);
// The chart's options menu at the button's top right; afterwards the chart
// type and numbering systems go into the tooth configuration.
void ShowTeethChoiceOptions(CKCTRLPToothSelectionControl& chart, CKCTRLPButtonWithHelp& button,
                            const TeethSet& teeth);
// Remembers in the tooth configuration whether the chart shows permanent teeth.
void StoreDentitionShown(const CKCTRLPToothSelectionControl& chart);
// The Cancel and "Tooth Control" buttons of both dialogs.
void StyleTeethChoiceButtons(CKCTRLPButtonWithHelp* cancel, CKCTRLPButtonWithHelp* options);
