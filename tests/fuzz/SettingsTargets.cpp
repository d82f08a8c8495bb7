// The module's own binary files: the settings file, the tooth configuration
// and the filter list. Each is read from a file in the target's folder; what
// was read must survive being written and read again.
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "ImageChecks.h"
#include "app/AppSettings.h"
#include "app/ConfigurationTEETHDEF.h"
#include "filters/FilterList.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "support/KSPBufferedFile.h"
#include "support/Translator.h"

namespace fuzz {

namespace {

// The check is a round trip: the input is loaded, saved as FUZZ_A, loaded from there and saved as
// FUZZ_B, and the two saved files must match byte for byte.
class SettingsTarget : public FuzzTarget {
public:
  const char* Name() const override { return "settings"; }
  bool Prepare(const std::string& scratch) override {
    m_folder = scratch;
    return true;
  }

  std::vector<Bytes> Seeds() override {
    std::vector<Bytes> seeds;
    AppSettings defaults;
    // Seeds come from the module's own Save, so they follow its current format; the second one
    // below moves many fields away from their defaults.
    seeds.push_back(Written(defaults, "SEED_DEFAULT"));
    AppSettings used;
    used.selectTeethDlgRect = RECT{10, 20, 640, 480};
    used.legacyTeethSet = TeethSet(TeethChartCanine, ToothNumberingInternational, 0xF0F0, ToothNumberingPalmer, 0x3);
    used.ioCaptureMotif = 2;
    for (const char* entry : {"C:\\Bin\\Bite-Wings.Progression", "C:\\Bin\\Full Mouth Series.Progression", ""})
      used.progressionMRU.Add(entry);
    used.modalities.SetModalityEnabled("IO", 0);
    used.modalities.SetModalityEnabled("PX", 1);
    used.previewSeconds = 10;
    used.saveAsYouGo = 1;
    seeds.push_back(Written(used, "SEED_USED"));
    return seeds;
  }

  void Run(const Bytes& input, Findings* findings) override {
    AppSettings settings;
    // The name is set before GetFileName is asked, so that the input lands in the file Load will
    // read.
    Place(&settings, "FUZZ");
    const std::string path = settings.GetFileName().GetString();
    if (!WriteFileBytes(path, input)) return;
    settings.Load();
    findings->Accepted();  // a damaged file gives defaults for what it lacks
    // CR has to be in the list whatever the file said, even if the file is empty or cut short.
    if (!settings.modalities.HasModality("CR")) findings->Add("the modality list lacks CR after a load");
    if (settings.legacyTeethSet.permanentPadding || settings.legacyTeethSet.deciduousPadding)
      findings->Add("stray padding bytes of the teeth record were kept");
    ExpectFileUnchanged(path, input, findings);
    // What the load made of the file is written and read again unchanged.
    const Bytes first = Written(settings, "FUZZ_A");
    // A fresh object is used, so a field that Save leaves out cannot carry over from the first
    // load.
    AppSettings again;
    Place(&again, "FUZZ_A");
    again.Load();
    if (Written(again, "FUZZ_B") != first) findings->Add("the settings read do not survive a save and a second read");
  }

private:
  void Place(AppSettings* settings, const char* name) const {
    settings->storageFolder = m_folder.c_str();
    settings->storageName = name;
  }
  Bytes Written(AppSettings& settings, const char* name) const {
    // The caller's storage name is put back after the save, so writing a copy does not redirect
    // later use of the object; the folder stays m_folder.
    const CString keepName = settings.storageName;
    Place(&settings, name);
    settings.Save();
    Bytes bytes = ReadFileBytes(settings.GetFileName().GetString());
    settings.storageName = keepName;
    return bytes;
  }

  std::string m_folder;
};

// The tooth configuration of a file of the target's own.
class ToothConfigurationFile : public CConfigurationTEETHDEF {
public:
  explicit ToothConfigurationFile(std::string path) : m_path(std::move(path)) {}
  // The override sends the base class's load and save to the target's own file.
  CString GetFileName() const override { return m_path.c_str(); }

private:
  std::string m_path;
};

class ToothConfigurationTarget : public FuzzTarget {
public:
  const char* Name() const override { return "tooth_config"; }
  bool Prepare(const std::string& scratch) override {
    m_path = scratch + "\\ConfigurationTEETHDEF.DAT";
    return true;
  }

  std::vector<Bytes> Seeds() override {
    ToothConfigurationFile written(m_path);
    written.m_teethSet = TeethSet(TeethChartHuman, ToothNumberingBritish, 0xFFFFFFFF, ToothNumberingPalmer, 0xFFFFF);
    written.m_permanentShown = 0;
    written.SaveIfChanged();
    // Besides a full record there are 40 zero bytes and an empty file, the latter leading straight
    // to the fallback from the settings.
    return {ReadFileBytes(m_path), Bytes(40, 0), Bytes()};
  }

  void Run(const Bytes& input, Findings* findings) override {
    if (!WriteFileBytes(m_path, input)) return;
    ToothConfigurationFile configuration(m_path);
    // Load has to succeed for any content, since a short file is answered with the settings'
    // values and not with a failure.
    if (!configuration.Load()) findings->Add("the tooth configuration load failed");
    else findings->Accepted();
    TeethSet expected = TheAppSettings.legacyTeethSet;
    // The expected record is worked out here independently of the loader. It is taken from the
    // file only when all of its bytes are there; a partial record counts as none.
    if (input.size() >= sizeof(TeethSet)) std::memcpy(&expected, input.data(), sizeof expected);
    // memcmp sees padding too, so it is zeroed here, which also demands that the loader clears
    // whatever padding the file held.
    expected.permanentPadding = expected.deciduousPadding = 0;
    if (std::memcmp(&expected, &configuration.m_teethSet, sizeof expected) != 0)
      findings->Add("the teeth record is neither the file's nor the settings' fallback");
    uint32_t shown = TheAppSettings.permanentShown;
    // The word follows the record directly but counts only in a file of full size. A file that
    // ends right after the record thus gives the file's teeth with the settings' shown word.
    if (input.size() >= kTeethConfigurationFileSize) std::memcpy(&shown, input.data() + sizeof(TeethSet), 4);
    if (configuration.m_permanentShown != shown) findings->Add("the shown word is neither the file's nor the fallback");
    // Nothing changed since the load: nothing may be written.
    if (!configuration.SaveIfChanged()) findings->Add("saving an unchanged configuration failed");
    ExpectFileUnchanged(m_path, input, findings);
  }

private:
  std::string m_path;
};

// The input is read as a filter list, the filters it yields are run on two small images, and the
// list is then saved and read back twice.
class FilterListTarget : public FuzzTarget {
public:
  const char* Name() const override { return "filter_list"; }
  bool Prepare(const std::string& scratch) override {
    m_folder = scratch;
    m_path = scratch + "\\FUZZ_FILTER_Sevrin_QVDLL.DAT";
    // These two images are the unchanging sources; RunList filters copies, so one run cannot
    // affect the next.
    return m_gray8.CreateSized(16, 12, 8) && m_gray16.CreateSized(16, 12, 12);
  }

  std::vector<Bytes> Seeds() override {
    std::vector<Bytes> seeds;
    FilterList defaults;
    AddDefaultFilters(&defaults);
    seeds.push_back(Saved(defaults, "seed_default"));
    FilterList every;
    for (uint32_t kind = kFirstFilterKind; kind <= kLastFilterKind; ++kind) every.CreateFilter(kind);
    seeds.push_back(Saved(every, "seed_every"));
    FilterList none;
    seeds.push_back(Saved(none, "seed_none"));
    // The same records under the older version numbers.
    for (uint32_t version : {3u, 2u, 1u, 0u}) {
      // seeds[1] is the list with one filter of each kind, so this depends on the order of the
      // pushes above. Only byte 4 changes; the records keep the bytes the current writer gave
      // them.
      Bytes older = seeds[1];
      older[4] = static_cast<uint8_t>(version);
      seeds.push_back(older);
    }
    return seeds;
  }

  void Run(const Bytes& input, Findings* findings) override {
    if (!WriteFileBytes(m_path, input)) return;
    FilterList list;
    ClearLastError();
    // The stream form takes any open file: refills fall at other places with
    // other buffer sizes, and none at all without a buffer.
    const UINT bufferSizes[] = {kDefaultFileBufferSize, 0, 1, 7, 64};
    // The hash picks one of the five sizes, so a given input meets the same buffer size each time
    // and a finding can be repeated.
    CKSPBufferedFile file(bufferSizes[HashBytes(input) % std::size(bufferSizes)]);
    if (!file.OpenRead(m_path.c_str(), kShareDenyNone)) return;
    const BOOL read = list.LoadFromStream(&file);
    // Closed before the file is compared with the input and before anything else is saved.
    file.Close();
    if (read) findings->Accepted();
    // An empty list that says so is the file of a user who removed every filter.
    if (!read && list.GetCount() != 0) ExpectLastErrorText("the filter list", findings);
    ExpectFileUnchanged(m_path, input, findings);
    // This also happens after a failed read, with whatever filters the list then holds.
    RunList(list, findings);
    // The list as read survives a save and a second read.
    const Bytes first = Saved(list, "fuzz_a");
    // The first reload is held to the filter count only; the byte comparison is between the second
    // and third saves, so values may settle during the first one.
    FilterList again;
    again.LoadFromFile((m_folder + "\\fuzz_a").c_str());
    if (again.GetCount() != list.GetCount()) findings->Add("a saved filter list does not read back whole");
    const Bytes second = Saved(again, "fuzz_b");
    FilterList third;
    third.LoadFromFile((m_folder + "\\fuzz_b").c_str());
    if (Saved(third, "fuzz_c") != second) findings->Add("the filter list read does not survive a save and a second read");
  }

private:
  // Parameters from the file drive the image operations.
  void RunList(const FilterList& list, Findings* findings) {
    std::unique_ptr<CKIPImage> image8(new CKIPImage);
    image8->CreateLike(&m_gray8);
    std::memcpy(image8->GetBits(), m_gray8.GetBits(), m_gray8.GetImageSize());
    // The filters get the address of the pointer and may replace the image, so ownership is given
    // up before the call and whatever pointer comes back is taken over after it.
    CKIPImage* eight = image8.release();
    ClearLastError();
    // A failed chain must leave a reason, and the image is checked all the same: failure may not
    // lose it or leave it malformed.
    if (!list.ApplyTo8Bit(&eight, "", "", nullptr)) ExpectLastErrorText("the 8-bit filter chain", findings);
    image8.reset(eight);
    if (!image8) findings->Add("the 8-bit filter chain lost the image");
    else if (std::string problem = CheckImage(*image8); !problem.empty()) findings->Add("after the filters: " + problem);

    std::unique_ptr<CKIPImage16Bit> image16(new CKIPImage16Bit);
    image16->CreateFrom(&m_gray16, true);
    // Ownership is handed over and taken back as for the 8-bit image.
    CKIPImage16Bit* sixteen = image16.release();
    ClearLastError();
    if (!list.ApplyTo16Bit(&sixteen, "", "", nullptr)) ExpectLastErrorText("the 16-bit filter chain", findings);
    image16.reset(sixteen);
    if (!image16) findings->Add("the 16-bit filter chain lost the image");
    else if (std::string problem = CheckImage16(*image16); !problem.empty()) findings->Add("after the filters: " + problem);
  }

  // Leaves the file in the folder under that name, which the reloads in Run rely on.
  Bytes Saved(const FilterList& list, const char* name) const {
    const std::string path = m_folder + "\\" + name;
    list.SaveToFile(path.c_str());
    return ReadFileBytes(path);
  }

  std::string m_folder;
  std::string m_path;
  CKIPImage m_gray8;
  CKIPImage16Bit m_gray16;
};

}  // namespace

void AddSettingsTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets) {
  targets->push_back(std::make_unique<SettingsTarget>());
  targets->push_back(std::make_unique<ToothConfigurationTarget>());
  targets->push_back(std::make_unique<FilterListTarget>());
}

}  // namespace fuzz
