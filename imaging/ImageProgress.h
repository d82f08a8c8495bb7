// Progress function of image operations and downloads: the fraction done.
// Called on the thread that runs the operation; null reports nothing.
#pragma once

typedef void (*ImageProgressCallback)(double fraction);
