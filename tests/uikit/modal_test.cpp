#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "PatientDialog.h"
#include "UiKitTestResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

TEST(ModalDialog, DrivenLikeAUser) {
  PatientDialog dialog;
  dialog.m_name = "Rex";
  INT_PTR result = 0;
  RunWhileModal([&] { result = dialog.DoModal(); },
                [](HWND box) {
                  EXPECT_EQ(Text(box), "Patient");
                  EXPECT_EQ(Text(box, IDC_NAME), "Rex") << "inputs are shown";
                  EXPECT_EQ(Items(box, IDC_KIND), (std::vector<std::string>{"Human", "Canine", "Feline"}));
                  SaveScreen(box, "opened");
                  SetText(box, IDC_NAME, "Rex Major");
                  SetCheck(box, IDC_ACTIVE, BST_CHECKED);
                  SelectText(box, IDC_KIND, "Canine");
                  Select(box, IDC_TEETH, 2);
                  EXPECT_EQ(Selection(box, IDC_TEETH), 2);
                  EXPECT_TRUE(IsChecked(box, IDC_ACTIVE));
                  SaveScreen(box, "filled");
                  Click(box, IDOK);
                });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_name, "Rex Major");
  EXPECT_TRUE(dialog.m_active);
  EXPECT_EQ(dialog.m_kind, "Canine");
  EXPECT_EQ(dialog.m_tooth, 2);
  EXPECT_EQ(dialog.m_nameChanges, 1);
  EXPECT_EQ(dialog.m_kindChanges, 1);
  EXPECT_EQ(dialog.m_toothChanges, 1);
}

}  // namespace
