/*
 * Defines the host's callback slots, all null by constant initialisation and so ready before any
 * constructor in the program runs.
 */
#include "app/HostCallbacks.h"

constinit SafetyCacheCallback HostSafetyCacheCallback = nullptr;
constinit SafetyCacheDeleteCallback HostSafetyCacheDeleteCallback = nullptr;
constinit AdvancedImageDisplayCallback HostAdvancedImageDisplayCallback = nullptr;
constinit CreateDisplayImageCallback HostCreateDisplayImageCallback = nullptr;
constinit SaveAsYouGoCallback HostSaveAsYouGoCallback = nullptr;
