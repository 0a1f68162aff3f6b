// The four scan writers (SIEMENS "RAW2", PHILIPS RD, two-column ASCII, XDA), the save commands and the
// command that changes the stem of the output names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"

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

// The bytes or text of each output layout, from the loaded scan.
std::vector<uint8_t> SiemensRawBytes(const TScan& scan, const TSettings& settings);
std::vector<uint8_t> PhilipsRdBytes(const TScan& scan);
std::string AsciiScanText(const TScan& scan);  // "%7.3f %f" per point, CR LF
// XDA: a title line, an empty line, "%10.4f%10.4f%10.4f    1.0000" from FirstAngle, LastAngle and Step,
// then the intensities as "%6.0f." ten per line; lines end with CR LF, a last partial line has no line end.
std::string XdaScanText(const TScan& scan);

// Write the layouts to path through a temporary file; false when the file could not be written.
bool WriteSiemensRaw(const Workspace& ws, const std::string& path);
bool WritePhilipsRd(const Workspace& ws, const std::string& path);
bool WriteAsciiScan(const Workspace& ws, const std::string& path);
bool WriteXdaScan(const Workspace& ws, const std::string& path);

// A stem that names a file in its directory: not empty, not "." or "..", no separator, within the
// platform's name length together with the longest output extension.
bool IsPlainFileStem(const std::string& stem);
inline constexpr std::size_t kMaxStemBytes = 250;

// Drive + Dir + Stem + "." + extension, or nothing when the stem would leave the directory.
std::optional<std::string> ScanOutputName(const TScan& scan, const std::string& extension);

inline constexpr const char* kSaveCaption = "Save scan";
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
