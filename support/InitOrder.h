// Construction order of the program-wide objects when the module is loaded;
// they are destroyed in reverse order at unload, after ExitInstance. Objects
// in different files get their place with SEVRIN_INIT_ORDER; lower comes
// first, and every tagged object comes before the untagged ones.
#pragma once

#define SEVRIN_INIT_ORDER(place) __attribute__((init_priority(place)))

enum SevrinInitOrder {
  kInitOrderCommandLine = 1000,
  kInitOrderRandom,
  kInitOrderOrientationProgression,
  kInitOrderIdGenerator,
  kInitOrderSettings = 2000,
  kInitOrderToothConfiguration,
  kInitOrderCalibrationFiles,
  kInitOrderActiveFilterList,
  kInitOrderApplication = 3000,
  kInitOrderCapturedImages = 4000,
  kInitOrderExistingSeries,
  kInitOrderTeethDefinitions = 5000,
  kInitOrderBodyChartDefinition,
  kInitOrderProgressionNotifier = 6000,
  kInitOrderScannerDriver,
  kInitOrderLastError = 7000,
  kInitOrderTranslator,
  kInitOrderBackgrounds,
  kInitOrderWorkstationIdentity = 8000,
  kInitOrderAbortChecker,
  kInitOrderStatusDisplay,
  kInitOrderTempFolders,
  kInitOrderTimerIds,
};
