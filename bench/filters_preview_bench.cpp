// One preview refresh of the filters dialog: the heavy list (every kind at
// its class defaults, as in filters_chain_bench) run on a 2,000 x 2,500
// 12-bit test image, the 16-to-8-bit display conversion and the viewer's
// new picture included, timed from "Update The Image Now" until the
// dialog's window has painted. Beside it, a copy of the plate into a new
// image in the same run: "<name with its parameters> <median ms> <copy ms>".
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchPlate.h"
#include "BenchTiming.h"
#include "filters/FilterList.h"
#include "filters/ImageFiltersDlg.h"
#include "resources/FilterResources.h"

namespace {

// Settings in memory, the heavy list in a temporary file, the plate as the
// only test image.
class BenchServices : public FilterDialogServices {
public:
  explicit BenchServices(std::string listPath) : m_listPath(std::move(listPath)) {}
  RECT GetDialogRect() override { return {0, 0, 1200, 900}; }
  void SetDialogRect(const RECT&) override {}
  UINT GetCaptureDepth() override { return 0; }
  void SetCaptureDepth(UINT) override {}
  UINT GetAutoUpdate() override { return 0; }
  void SetAutoUpdate(UINT) override {}
  void SaveSettings() override {}
  void ListEnabledModalities(CStringArray*) override {}
  CString GetFilterListFilePath() override { return m_listPath.c_str(); }
  bool FillTestImageComboBox(CKCTRLP2StringComboBox* combo) override {
    combo->ResetContent();
    combo->SetItemData64(combo->AddItem("1: IO Bench plate", "2000 x 2500"), 0);
    combo->SetCurSel(0);
    return true;
  }
  CKIPImageHolder* LoadTestImage(uint64_t, CString* modality) override {
    auto* holder = new CKIPImageHolder;
    holder->m_image16 = std::make_unique<CKIPImage16Bit>();
    holder->m_image16->Create(bench::kPlateWidth, bench::kPlateHeight, bench::kPlateWidth, 12, 508, 508);
    bench::FillPlate(*holder->m_image16);
    if (modality) *modality = "IO";
    return holder;
  }
  CString GetTestImageSearchPattern() override { return "bench"; }
  bool CaptureTestImage() override { return false; }

private:
  std::string m_listPath;
};

std::string TemporaryPath() {
  char folder[MAX_PATH] = {}, path[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "flt", 0, path);
  return path;
}

}  // namespace

int main() {
  const std::string listPath = TemporaryPath();
  FilterList heavy;
  for (uint32_t kind = kFirstFilterKind; kind <= kLastFilterKind; ++kind) heavy.CreateFilter(kind);
  if (!heavy.SaveToFile(listPath.c_str())) return 1;

  CKIPImage16Bit plate;
  plate.Create(bench::kPlateWidth, bench::kPlateHeight, bench::kPlateWidth, 12, 508, 508);
  bench::FillPlate(plate);
  const double copyMs = bench::TimeCalls(
      15, [&]() -> void* { return plate.Clone(); }, [](void* copy) { delete static_cast<CKIPImage16Bit*>(copy); });

  BenchServices services(listPath);
  CImageFiltersDlg dialog(nullptr, &services);
  if (!dialog.Create(IDD_IMAGE_FILTERS, nullptr)) return 1;
  const HWND update = dialog.GetDlgItem(IDC_FILTERS_UPDATE_NOW);
  const double refreshMs = bench::TimeCalls(
      5,
      [&]() -> void* {
        ::SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_FILTERS_UPDATE_NOW, BN_CLICKED),
                       reinterpret_cast<LPARAM>(update));
        ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return nullptr;
      },
      [](void*) {});
  std::printf("filters_preview heavy kinds 1-25 class defaults 2000x2500x12 refresh with display %.3f %.3f\n",
              refreshMs, copyMs);
  dialog.DestroyWindow();
  DeleteFileA(listPath.c_str());
  return 0;
}
