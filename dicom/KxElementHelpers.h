// Attribute access of datasets: text of values, deep search through sequence
// items, writes with or without creating the element, DICOM dates and times
// as OLE automation dates, and the sorting of Image Type values.
#pragma once

#include <cstdint>

#include "dicom/KxHandles.h"
#include "framework/COleDateTime.h"
#include "framework/Collections.h"
#include "framework/CString.h"

namespace DicomVR {
constexpr uint16_t DA = 0x4144, DT = 0x5444, TM = 0x4D54, SQ = 0x5153;
}

// An empty string record when the formatted text would be empty.
Kx::String FormatKxString(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

CString GetElementValueText(const Kx::Dicom::Element& element, bool allValues, const char* separator);
// Appends every value; true when the array then holds at least one string.
bool GetElementStrings(const Kx::Dicom::Element& element, CStringArray& strings);
// The element of the tag in the dataset or, depth first, in its sequence items.
Kx::Dicom::Element FindElementDeep(const Kx::Dicom::Dataset& dataset, uint32_t tag);
bool IsElementValueEmpty(const Kx::Dicom::Element& element, bool flag = false);
bool IsDatasetEmpty(const Kx::Dicom::Dataset& dataset, bool flag = false);

CString GetElementText(const Kx::Dicom::Dataset& dataset, uint32_t tag, bool allValues = false,
                       const char* separator = "\\");
bool GetElementTextList(const Kx::Dicom::Dataset& dataset, uint32_t tag, CStringArray& strings);

double GetElementOleDate(const Kx::Dicom::Dataset& dataset, uint32_t tag);
double GetOleDateFromElements(const Kx::Dicom::Dataset& dataset, uint32_t dateTag, uint32_t timeTag);
double DateTimeElementToOleDate(const Kx::Dicom::Element& element);
double DateAndTimeElementsToOleDate(const Kx::Dicom::Element& date, const Kx::Dicom::Element& time);

// Each write clears the element's values first; without create an absent
// element makes the write fail.
bool SetElementString(const Kx::Dicom::Dataset& dataset, uint32_t tag, const char* text, bool create);
bool SetElementStrings(const Kx::Dicom::Dataset& dataset, uint32_t tag, const CStringArray& strings, bool create);
bool SetElementInt64(const Kx::Dicom::Dataset& dataset, uint32_t tag, int64_t value, bool create);
bool SetElementInt32(const Kx::Dicom::Dataset& dataset, uint32_t tag, int32_t value, bool create);
bool SetElementDouble(const Kx::Dicom::Dataset& dataset, uint32_t tag, double value, bool create);
// An invalid or zero date leaves the element present without values: true.
bool SetElementDate(const Kx::Dicom::Dataset& dataset, uint32_t tag, const COleDateTime& date, bool create);
bool SetElementTime(const Kx::Dicom::Dataset& dataset, uint32_t tag, const COleDateTime& time, bool create);

// Puts one Image Type value into its place: ORIGINAL/DERIVED into value1,
// PRIMARY/SECONDARY into value2, anything else upper-cased into others.
void SortImageTypeValue(const char* value, CString& value1, CString& value2, CStringArray& others);
