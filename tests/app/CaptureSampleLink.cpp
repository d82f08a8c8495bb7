// The dataset tests' plate maker and sample writer, shared with the capture-flow tests.
#include "../dicom/CaptureSample.cpp"
