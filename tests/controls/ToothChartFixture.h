// A dialog with a tooth chart in its placeholder, as the tooth-picking
// dialogs hold one: the chart's six notifications come to the dialog on one
// message with codes 1 to 6, and the dialog reads the marked teeth while the
// notification is being sent, as an owner in mark-only mode does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "InMemoryDialog.h"
#include "controls/KCTRLPToothSelectionControl.h"
#include "dental/TeethDefinitionSet.h"
#include "dental/TeethSet.h"

constexpr UINT kChartMessage = WM_APP + 20;
enum ChartCode : WPARAM {
  kMouseMoved = 1,
  kMarkingFinished,
  kSelectionChanged,
  kRightButtonDown,
  kLeftButtonDown,
  kDoubleClicked,
};
constexpr int kChartPlaceholderId = 400;
constexpr int kOptionsButtonId = 401;

struct ChartNote {
  WPARAM code;
  LPARAM lParam;
  std::uint64_t marks;     // GetMarkedTeethMask while the note was sent
  TeethSet setThen;        // the bound set as it stood then
};

class ChartOwnerDialog : public TestDialog {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The options button opens the chart's menu at its top right corner, as
  // the teeth-selection dialog does.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The notes of one code, in order.
  std::vector<ChartNote> Of(WPARAM code) const;
  // All but the mouse moves (Wine moves the real pointer over windows too).
  std::vector<ChartNote> Told() const;
  void Forget() { notes.clear(); }

  CKCTRLPToothSelectionControl* chart = nullptr;
  std::vector<ChartNote> notes;
};

// The definitions of the module's Bin folder, loaded once; each fixture
// takes its own copy, as the progression dialogs do.
const TeethDefinitionSet& BinTeethDefinitions();

// Every notification of a chart to owner on kChartMessage.
void RouteChartNotifications(CKCTRLPToothSelectionControl& chart, CWnd* owner);

class ToothChartHost {
public:
  // A dialog of the given size in dialog units, the chart filling its
  // placeholder; chart may be a derived chart.
  explicit ToothChartHost(std::unique_ptr<CKCTRLPToothSelectionControl> chart = nullptr, short cx = 340,
                          short cy = 150, int left = 560, int top = 420);
  ~ToothChartHost();

  CKCTRLPToothSelectionControl& Chart() { return *m_chart; }
  // Binds the set and the definitions and paints, so the cells are laid out.
  void Bind(std::uint32_t chartType, bool permanent);
  // The tooth record of a tooth index in the definition shown.
  TeethDefinitionTooth& Tooth(std::uint32_t index);
  // The centre of the outline as last drawn, in client coordinates.
  POINT OutlineCentre(std::uint32_t index);
  // Lets the chart take everything sent so far and paint.
  void Settle();

  DialogTemplate dialogTemplate;
  ChartOwnerDialog dialog;
  TeethDefinitionSet definitions;
  TeethSet set;

private:
  std::unique_ptr<CKCTRLPToothSelectionControl> m_chart;
};
