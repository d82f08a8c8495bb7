// The option dialogs of the filter kinds, driven as a user would: what each
// shows, the entries it refuses with a warning (the filter untouched) and
// what OK stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "filters/FilterOptionDialogs.h"
#include "filters/Filters.h"
#include "resources/FilterResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// One control to fill in: its id and the text to type, or for a combo box the text of the item to
// pick.
struct Entry {
  int id;
  std::string text;
};

// Runs the kind's dialog on the filter, types the entries and presses OK.
// The warning's text ("" for none); a refused entry is then cancelled.
std::string EnterAndAccept(CFilterBaseObject& filter, const std::vector<Entry>& entries,
                           const std::string& screen = "") {
  // The prompts object must outlive the dialog, as its recorded boxes are read again after the
  // dialog has closed. Answering every box lets the script go on after a warning raised by the
  // click on OK.
  Prompts prompts;
  prompts.AnswerEveryBox(IDOK);
  INT_PTR result = 0;
  // The first callback runs the modal dialog and returns only once it closes; the second works its
  // controls in the meantime. That is why the result is captured by reference and checked after
  // this call.
  RunWhileModal([&] { result = RunFilterOptionsDialog(&filter, nullptr); },
                [&](HWND dialog) {
                  for (const Entry& entry : entries) {
                    // These two controls are combo boxes, where an entry means picking an existing
                    // item. All other ids are edit fields.
                    if (entry.id == IDC_MASK_SIZE_COMBO || entry.id == IDC_TRIM_COLOR_COMBO)
                      SelectText(dialog, entry.id, entry.text);
                    else
                      SetText(dialog, entry.id, entry.text);
                  }
                  // The picture is taken after typing but before OK, because an accepted entry
                  // closes the dialog.
                  if (!screen.empty()) SaveScreen(dialog, screen);
                  Click(dialog, IDOK);
                  // A recorded box means the entry was refused and the dialog is still open.
                  // Without this Cancel the modal call would never return.
                  if (!prompts.Boxes().empty()) {
                    EXPECT_TRUE(IsWindow(dialog)) << "a refused entry keeps the dialog open";
                    Click(dialog, IDCANCEL);
                  }
                });
  const std::vector<PromptRecord> boxes = prompts.Boxes();
  // The two outcomes exclude each other: no box must go with IDOK, and a box must go with IDCANCEL
  // from the click above.
  if (boxes.empty()) {
    EXPECT_EQ(result, IDOK);
    return "";
  }
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_STREQ(boxes[0].caption, "Invalid Level Specified");
  // Only the first box is compared, so a test sees the first warning if there are several.
  return boxes[0].text.GetString();
}

// What the dialog shows before anything is typed.
void Inspect(CFilterBaseObject& filter, const std::function<void(HWND)>& look) {
  // The dialog is left with Cancel, so a test can inspect a filter and then go on using it with
  // its values unchanged.
  RunWhileModal([&] { RunFilterOptionsDialog(&filter, nullptr); },
                [&](HWND dialog) {
                  look(dialog);
                  Click(dialog, IDCANCEL);
                });
}

TEST(FilterOptionDialogs, GammaShowsHundredthsAndStoresTheEntry) {
  CFilter_Gamma gamma;
  Inspect(gamma, [](HWND dialog) {
    // The edit shows the factor times 100, so the default of 1.0 reads 100.
    EXPECT_EQ(Text(dialog, IDC_LEVEL2_EDIT), "100");
    EXPECT_EQ(Text(dialog, IDC_LEVEL2_LABEL), "Level:");
    EXPECT_EQ(Text(dialog, IDC_LEVEL2_HINT), "Level ranges from 1 to 300");
    EXPECT_EQ(Text(dialog, IDC_FILTER_PROMPT), "Please enter the parameters for the Gamma Correction filter.");
    // Gamma has a single value and uses the middle column, so controls of the first and third
    // columns must be hidden.
    for (int id : {IDC_LEVEL1_EDIT, IDC_LEVEL1_LABEL, IDC_LEVEL3_EDIT, IDC_LEVEL3_SPIN, IDC_LEVEL3_HINT})
      EXPECT_FALSE(IsVisible(dialog, id)) << id;
  });
  EXPECT_EQ(EnterAndAccept(gamma, {{IDC_LEVEL2_EDIT, "250"}}, "gamma_typed"), "");
  EXPECT_EQ(gamma.factor, 2.5);
  // A factor of 0.29 shows 29, so that OK gives it back unchanged.
  gamma.factor = 0.29;
  // In doubles 0.29 * 100 is slightly below 29. Cutting off the fraction would show 28, and OK
  // would then store 0.28, so the value has to be rounded.
  Inspect(gamma, [](HWND dialog) { EXPECT_EQ(Text(dialog, IDC_LEVEL2_EDIT), "29"); });
  EXPECT_EQ(EnterAndAccept(gamma, {}), "");
  // An exact comparison works here because 29 / 100 gives the same double as the literal 0.29.
  EXPECT_EQ(gamma.factor, 0.29);
}

TEST(FilterOptionDialogs, LevelsDialogRefusesOutOfRangeEntriesAndKeepsTheFilter) {
  // Entries name only the fields to change; the others keep what the dialog shows. Minimum 20 with
  // pivot 10 breaks the order, while 10, 10, 10 is accepted, so equal levels pass. The rows sit on
  // the edges of each range: for Gamma 301 is refused, and so is an empty field. Resize stores
  // hundredths, 1000 becoming 10.0, whereas brightness and contrast store the number as typed.
  struct Case {
    uint32_t kind;
    std::vector<Entry> entries;
    const char* message;  // "" when accepted
    // Refused cases leave this out, as it is read only when the message is empty.
    FilterValues stored;  // on acceptance
  } cases[] = {
      {kFilterLevel, {{IDC_LEVEL1_EDIT, "10"}, {IDC_LEVEL2_EDIT, "10"}, {IDC_LEVEL3_EDIT, "10"}}, "", {10, 10, 10}},
      {kFilterLevel, {{IDC_LEVEL1_EDIT, "20"}, {IDC_LEVEL2_EDIT, "10"}},
       "The minimum level must be less than the pivot and max values"},
      {kFilterLevel, {{IDC_LEVEL1_EDIT, "0"}, {IDC_LEVEL2_EDIT, "200"}, {IDC_LEVEL3_EDIT, "100"}},
       "The pivot level must be less than the max value"},
      {kFilterLevel, {{IDC_LEVEL1_EDIT, "50"}, {IDC_LEVEL3_EDIT, "300"}}, "The level must be between the range 0 to 255"},
      {kFilterBrightness, {{IDC_LEVEL2_EDIT, "-100"}}, "", {-100}},
      {kFilterContrast, {{IDC_LEVEL2_EDIT, "100"}}, "", {100}},
      {kFilterBrightness, {{IDC_LEVEL2_EDIT, "-101"}}, "The level must be between the range -100 to 100"},
      {kFilterNormalizeAdaptive, {{IDC_LEVEL1_EDIT, "0"}, {IDC_LEVEL3_EDIT, "100"}}, "", {0, 100}},
      {kFilterNormalizeAdaptive, {{IDC_LEVEL3_EDIT, "101"}}, "The level must be between the range 0 to 100"},
      {kFilterDynamicLighten, {{IDC_LEVEL2_EDIT, "0"}}, "The level must be between the range 1 to 100"},
      {kFilterDynamicDarken, {{IDC_LEVEL2_EDIT, "100"}}, "", {100}},
      {kFilterGamma, {{IDC_LEVEL2_EDIT, "301"}}, "The level must be between the range 1 to 300"},
      {kFilterGamma, {{IDC_LEVEL2_EDIT, ""}}, "The level must be between the range 1 to 300"},
      {kFilterResize, {{IDC_LEVEL2_EDIT, "1000"}}, "", {10.0}},
      {kFilterResize, {{IDC_LEVEL2_EDIT, "1001"}}, "The level must be between the range 1 to 1000"},
      {kFilterResize, {{IDC_LEVEL2_EDIT, "-50"}}, "The level must be between the range 1 to 1000"},
  };
  for (const Case& c : cases) {
    // All cases share one loop body, so a failure is reported with the kind and the expected
    // message.
    SCOPED_TRACE(std::to_string(c.kind) + ": " + c.message);
    // A new filter per case means that no case starts from values stored by an earlier one.
    auto filter = CreateFilterOfKind(c.kind);
    // The snapshot is taken before the dialog runs, so a refusal that had stored even one of
    // several entries would show up as a difference.
    const FilterValues before = filter->GetParameters();
    EXPECT_EQ(EnterAndAccept(*filter, c.entries), c.message);
    // The first character of the message tells the cases apart: for "" it is the terminating zero,
    // and the stored values are expected. For a refusal the snapshot is expected.
    EXPECT_EQ(filter->GetParameters(), *c.message ? before : c.stored);
  }
}

TEST(FilterOptionDialogs, LevelColumnsAndHintsFollowTheKind) {
  // This kind has two values, which take the outer columns and leave the middle one hidden.
  CFilter_NormalizeAdaptive adaptive;
  Inspect(adaptive, [](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_LEVEL1_LABEL), "Low Percentage");
    EXPECT_EQ(Text(dialog, IDC_LEVEL3_LABEL), "High Percentage");
    EXPECT_EQ(Text(dialog, IDC_LEVEL1_EDIT), "2");
    EXPECT_EQ(Text(dialog, IDC_LEVEL3_HINT), "Level ranges from 1 to 50");
    EXPECT_FALSE(IsVisible(dialog, IDC_LEVEL2_EDIT));
  });
  // The level adjustment uses all three columns, and the same label controls carry other texts
  // than for the adaptive kind.
  CFilter_Level level;
  Inspect(level, [](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_LEVEL1_LABEL), "Minimum Level");
    EXPECT_EQ(Text(dialog, IDC_LEVEL2_LABEL), "Pivot");
    EXPECT_EQ(Text(dialog, IDC_LEVEL3_LABEL), "High Level");
    EXPECT_EQ(Text(dialog, IDC_LEVEL2_EDIT), "128");
    EXPECT_EQ(Text(dialog, IDC_LEVEL3_EDIT), "255");
    SaveScreen(dialog, "level_adjustment");
  });
}

TEST(FilterOptionDialogs, MaskDialogSizesAndLevels) {
  CFilter_Sharpen sharpen;
  sharpen.maskSize = 4;  // not a size of the list: the first item shows
  Inspect(sharpen, [](HWND dialog) {
    EXPECT_EQ(Items(dialog, IDC_MASK_SIZE_COMBO),
              (std::vector<std::string>{"3 x 3", "5 x 5", "7 x 7", "9 x 9", "11 x 11", "13 x 13", "15 x 15"}));
    // No item matches a size of 4, so the box falls back to index 0 instead of showing no
    // selection.
    EXPECT_EQ(Selection(dialog, IDC_MASK_SIZE_COMBO), 0);
    EXPECT_EQ(Text(dialog, IDC_MASK_LEVEL_EDIT), "3");
    EXPECT_EQ(Text(dialog, IDC_MASK_LEVEL_HINT), "Level ranges from 1 to 100");
  });
  // A size from the list, but neither the fallback 3 nor the 11 typed next, so the check after the
  // refusal can tell the old value from both.
  sharpen.maskSize = 7;
  // The size is valid and only the level is wrong. Neither may be stored, so the level has to be
  // checked before the size is written to the filter.
  EXPECT_EQ(EnterAndAccept(sharpen, {{IDC_MASK_SIZE_COMBO, "11 x 11"}, {IDC_MASK_LEVEL_EDIT, "0"}}),
            "The level must be between the range 1 to 100");
  EXPECT_EQ(sharpen.maskSize, 7u) << "Cancel after a refusal keeps the old mask size";
  EXPECT_EQ(sharpen.level, 3u);
  // The same size with a level on the upper bound is accepted, and now both values are stored; "11
  // x 11" becomes the single number 11.
  EXPECT_EQ(EnterAndAccept(sharpen, {{IDC_MASK_SIZE_COMBO, "11 x 11"}, {IDC_MASK_LEVEL_EDIT, "100"}}, "sharpen_typed"),
            "");
  EXPECT_EQ(sharpen.maskSize, 11u);
  EXPECT_EQ(sharpen.level, 100u);

  // The same controls serve this kind with an upper bound of 200 instead of 100, so the limit
  // depends on the filter. The pair 201 and 200 marks the edge.
  CFilter_UnsharpMask unsharp;
  EXPECT_EQ(EnterAndAccept(unsharp, {{IDC_MASK_LEVEL_EDIT, "201"}}), "The level must be between the range 1 to 200");
  EXPECT_EQ(EnterAndAccept(unsharp, {{IDC_MASK_LEVEL_EDIT, "200"}}), "");
  EXPECT_EQ(unsharp.level, 200u);

  // A blur has a mask size but no level, so all four level controls are hidden.
  CFilter_GaussianBlur blur;
  Inspect(blur, [](HWND dialog) {
    for (int id : {IDC_MASK_LEVEL_LABEL, IDC_MASK_LEVEL_EDIT, IDC_MASK_LEVEL_SPIN, IDC_MASK_LEVEL_HINT})
      EXPECT_FALSE(IsVisible(dialog, id)) << id;
  });
  // OK must succeed with the level field hidden; a range check on it must not get in the way.
  EXPECT_EQ(EnterAndAccept(blur, {{IDC_MASK_SIZE_COMBO, "15 x 15"}}), "");
  EXPECT_EQ(blur.maskSize, 15u);
}

TEST(FilterOptionDialogs, TrimDialogTakesAToleranceAboveTheRangeAsTheLargest) {
  CFilter_TrimColor trim;
  trim.trimColor = 128;
  Inspect(trim, [](HWND dialog) {
    EXPECT_EQ(Items(dialog, IDC_TRIM_COLOR_COMBO), (std::vector<std::string>{"White", "Black", "Gray (50%)"}));
    // The colour value 128 corresponds to the third item, "Gray (50%)".
    EXPECT_EQ(Selection(dialog, IDC_TRIM_COLOR_COMBO), 2);
    EXPECT_EQ(Text(dialog, IDC_TRIM_TOLERANCE_EDIT), "0");
    SaveScreen(dialog, "trim_colour");
  });
  // Unlike the level fields, a tolerance that is too large raises no warning: 250 is stored as 100
  // and the dialog closes with IDOK.
  EXPECT_EQ(EnterAndAccept(trim, {{IDC_TRIM_COLOR_COMBO, "Black"}, {IDC_TRIM_TOLERANCE_EDIT, "250"}}), "");
  EXPECT_EQ(trim.trimColor, 0u);
  EXPECT_EQ(trim.tolerance, 100u);
}

TEST(FilterOptionDialogs, CancelChangesNothingAndKindsWithoutParametersOpenNone) {
  CFilter_Contrast contrast;
  // The typed -20 lies within the range for contrast, so Cancel alone is what keeps the 40.
  contrast.level = 40;
  RunWhileModal([&] { EXPECT_EQ(RunFilterOptionsDialog(&contrast, nullptr), IDCANCEL); },
                [](HWND dialog) {
                  SetText(dialog, IDC_LEVEL2_EDIT, "-20");
                  Click(dialog, IDCANCEL);
                });
  EXPECT_EQ(contrast.level, 40);
  CFilter_Invert invert;
  // There is no script here to close a window. The call has to return by itself, with IDOK as if
  // the missing options had been accepted.
  EXPECT_EQ(RunFilterOptionsDialog(&invert, nullptr), IDOK);

  // A dialog given a kind it does not handle closes as with Cancel.
  CFilter_Gamma gamma;
  // The dialog is built directly, without RunFilterOptionsDialog, to give it a filter that has no
  // mask. DoModal has to end without any click, and the factor keeps its default of 1.0.
  CFilterOptions_MaskDlg mask(nullptr);
  mask.m_filter = &gamma;
  EXPECT_EQ(mask.DoModal(), IDCANCEL);
  EXPECT_EQ(gamma.factor, 1.0);
}

}  // namespace
