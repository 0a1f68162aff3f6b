// The four scan writers (SIEMENS "RAW2", PHILIPS RD, two-column ASCII, XDA), the save commands and the
// command that changes the stem of the output names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"
#include "scanio/scan_data.h"

namespace oreval {

// Texts written into converted files.
inline constexpr const char* kConvertedComment = "This file was converted by Oreval, ";
inline constexpr const char* kContactAddress = "contact: see the Oreval manual";
inline constexpr const char* kXdaFirstLine = "This file was converted to xda by Oreval!";

// Fixed-position binary output: writes at the current position, or overwrites earlier fields.
class TByteSink {
 public:
  void WriteBlock(const void* data, std::size_t length);
  void WriteText(const std::string& text, std::size_t fieldLength, char fill);  // cut or padded to the field
  void WriteInt16(int16_t value);
  void WriteFloat(float value);
  void WriteDouble(double value);
  void Seek(std::size_t offset) { Pos_ = offset; }
  std::size_t Position() const { return Pos_; }
  const std::vector<uint8_t>& Bytes() const { return Bytes_; }

 private:
  uint8_t* Reserve(std::size_t length);
  std::vector<uint8_t> Bytes_;
  std::size_t Pos_ = 0;
};

// The bytes or text of each output layout, from scan data alone. Every layout describes an even grid:
// it starts at the first point's angle and steps by Step, so points 0 .. Count − 1 are written.
std::vector<uint8_t> SiemensRawBytes(const TScanData& scan, const std::string& title);
std::vector<uint8_t> PhilipsRdBytes(const TScanData& scan);
std::string AsciiScanText(const TScanData& scan);  // "%7.3f %f" per point, CR LF
// XDA: a title line, an empty line, "%10.4f%10.4f%10.4f    1.0000" from the start, end and step, then
// the intensities as "%6.0f." ten per line; lines end with CR LF, a last partial line has no line end.
std::string XdaScanText(const TScanData& scan);

// One output layout: its name for the batch tool, extension, the format that reads it back, its encoder.
struct TScanWriter {
  const char* Name;
  const char* Extension;
  int ReadBackFormat;
  std::vector<uint8_t> (*Encode)(const TScanData& scan, const TSettings& settings);
};
std::span<const TScanWriter> ScanWriters();
const TScanWriter* FindScanWriter(const std::string& name);

// Why the encoded file will not read back as the scan (count, angles or intensities beyond what the
// layout rounds), or empty when it does.
std::string ReadBackProblem(const TScanWriter& writer, const TScanData& scan, const std::vector<uint8_t>& encoded);
// "<path>\nwas written, but it will not read back as the loaded scan:\n<problem>"
std::string ReadBackWarning(const std::string& path, const std::string& problem);

// Writes the encoded scan through a temporary file; false when the file could not be written. The problem
// of ReadBackProblem goes to problem when given.
bool WriteScan(const TScanWriter& writer, const TScanData& scan, const TSettings& settings, const std::string& path,
               std::string* problem = nullptr);

// Drive + Dir + Stem + "." + extension, or nothing when the stem would leave the directory.
std::optional<std::string> ScanOutputName(const TScan& scan, const std::string& extension);

inline constexpr const char* kSaveCaption = "Save scan";
inline constexpr const char* kSavedStatus = "Written: ";
inline constexpr const char* kChangeNameCaption = "Change file name:";
inline constexpr const char* kChangeNamePrompt = "\nEnter new name without extension:";
inline constexpr int kChangeNameLength = 99;

// Command 111 (F11): the scan as a SIEMENS "RAW2" file named after the loaded scan, extension "raw".
void CMSaveSiemensRaw(Workspace& ws, Platform& platform);
// Command 113 (p): as a PHILIPS RD file, extension "rd".
void CMSavePhilipsRd(Workspace& ws, Platform& platform);
// Command 112 (a): as two-column ASCII text, extension "asc".
void CMSaveAsciiScan(Workspace& ws, Platform& platform);
// Command 121 (x): as an XDA file, extension "xda".
void CMSaveXdaScan(Workspace& ws, Platform& platform);
// Command 120: a new stem for the following saves and the caption.
void CMChangeFileName(Workspace& ws, Platform& platform);

}  // namespace oreval
