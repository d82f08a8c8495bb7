#!/usr/bin/env bash
# Checks the captured-image datasets the Wine test saved, with tools written
# elsewhere: dcmdump parses each without a warning, dciodvfy finds nothing
# beyond the findings listed below, and dcmdjpeg decodes the pixels back to
# the captured ones (kept beside each file as .raw).
set -uo pipefail
samples=${1:?samples folder}
shopt -s nullglob
files=("$samples"/captured-*.dcm)
(( ${#files[@]} )) || { echo "no captured samples in $samples"; exit 1; }

# What dciodvfy may still report, and why it stays:
accepted=(
  # Patient Orientation of one or three values (H;L;A and the like), as the host receives it.
  'Bad attribute Value Multiplicity [13] \(2 Required by Dictionary\) Element=<PatientOrientation>'
  'Bad attribute Value Multiplicity Type [12]C Conditional Element=<PatientOrientation>'
  # An empty tooth sequence when no tooth is chosen.
  'Element=<PrimaryAnatomicStructureSequence>'
  # Patient and study attributes that the host fills in.
  'Missing attribute or value that would be needed to build DICOMDIR - (Patient ID|Study Date|Study Time|Study ID)'
  # Referring physician "NONE" and the operator's login name, as written for the host.
  "Value dubious for this VR - \(0x0008,0x0090\) PN Referring Physician's Name"
  "Value dubious for this VR - \(0x0008,0x1070\) PN Operators' Name"
  # Study Comments (retired, outside the IOD) carry the exam text the host reads.
  'Retired attribute - \(0x0032,0x4000\) LT Study Comments'
  'Dicom dataset contains retired attributes'
  'Attribute is not present in standard DICOM IOD - \(0x0032,0x4000\) LT Study Comments'
  'this is a Standard Extended SOP Class'
  # The coding schemes SNM3 and SRT of the coded entries.
  'CodingSchemeDesignator is deprecated - attribute <CodingSchemeDesignator> = <(SNM3|SRT)>'
)
pattern=$(IFS='|'; echo "${accepted[*]}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for f in "${files[@]}"; do
  out=$(dcmdump "$f" 2>&1 >/dev/null)
  if [[ -n $out ]] || ! dcmdump "$f" >/dev/null 2>&1; then
    echo "dcmdump: $f"; echo "$out"; status=1
  fi
  findings=$(dciodvfy "$f" 2>&1 | grep -E '^(Error|Warning)' | grep -v -E "$pattern" || true)
  if [[ -n $findings ]]; then echo "dciodvfy: $f"; echo "$findings"; status=1; fi

  rm -rf "$work"/*
  if ! dcmdjpeg "$f" "$work/plain.dcm" 2>"$work/log"; then
    echo "dcmdjpeg failed on $f:"; cat "$work/log"; status=1; continue
  fi
  mkdir -p "$work/raw"
  dcmdump +W "$work/raw" "$work/plain.dcm" >/dev/null 2>&1
  raw=("$work"/raw/*.raw)
  expected="${f%.dcm}.raw"
  got=$( (( ${#raw[@]} == 1 )) && stat -c %s "${raw[0]}" || echo 0)
  if [[ ! -f $expected ]]; then
    # A host's dataset: its pixels are not known here, only their size.
    rows=$(dcmdump +P Rows "$f" | grep -o '^(0028,0010) US [0-9]*' | awk '{print $3}')
    cols=$(dcmdump +P Columns "$f" | grep -o '^(0028,0011) US [0-9]*' | awk '{print $3}')
    bits=$(dcmdump +P BitsAllocated "$f" | grep -o '^(0028,0100) US [0-9]*' | awk '{print $3}')
    want=$(( ${rows:-0} * ${cols:-0} * ${bits:-0} / 8 ))
    if (( want == 0 || (got != want && got != want + (want % 2)) )); then
      echo "dcmdjpeg gave $got pixel bytes for ${rows}x${cols}x${bits}: $f"; status=1
    fi
    continue
  fi
  want=$(stat -c %s "$expected")
  if (( got != want && got != want + (want % 2) )) || ! cmp -s -n "$want" "${raw[0]}" "$expected"; then
    echo "dcmdjpeg pixels differ from the captured ones: $f"; status=1
  fi
done
exit $status
