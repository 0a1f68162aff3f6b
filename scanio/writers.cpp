// Scan writers and the save commands. Output goes through a temporary file and a rename, an existing file
// is replaced only after the user agreed, and output names never leave the loaded scan's directory.
#include "scanio/writers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/file_io.h"
#include "core/little_endian.h"
#include "core/numtext.h"
#include "scanio/binary_reader.h"
#include "scanio/load_driver.h"
#include "scanio/philips.h"
#include "scanio/siemens_raw.h"

namespace oreval {
namespace {

// Points 0..n-1 a writer may take from the arrays (the RD writer reads one more).
int WritablePoints(const TScan& scan) {
  return std::clamp<int>(scan.Count, 0, static_cast<int>(std::min(scan.Angles.size(), scan.Intensities.size())) - 1);
}

// trunc(value) stored as its low 16 bits, as a 16-bit integer store of it does; 0 for a non-number.
int16_t TruncToInt16Bits(double value) {
  if (!std::isfinite(value)) return 0;
  const auto low = static_cast<int64_t>(std::fmod(std::trunc(value), 65536.0));  // exact, |low| < 65536
  return static_cast<int16_t>(static_cast<uint16_t>(low));
}

std::string ConvertedCommentText() { return std::string(kConvertedComment) + kContactAddress; }

}  // namespace

uint8_t* TByteSink::Reserve(std::size_t length) {
  if (Bytes_.size() < Pos_ + length) Bytes_.resize(Pos_ + length, 0);
  uint8_t* p = Bytes_.data() + Pos_;
  Pos_ += length;
  return p;
}

void TByteSink::WriteBlock(const void* data, std::size_t length) {
  if (length) std::memcpy(Reserve(length), data, length);
}

void TByteSink::WriteText(const std::string& text, std::size_t fieldLength, char fill) {
  uint8_t* p = Reserve(fieldLength);
  const std::size_t n = std::min(text.size(), fieldLength);
  std::memcpy(p, text.data(), n);
  std::memset(p + n, static_cast<unsigned char>(fill), fieldLength - n);
}

void TByteSink::WriteInt16(int16_t value) { PutInt16LE(Reserve(2), value); }
void TByteSink::WriteFloat(float value) { PutFloatLE(Reserve(4), value); }
void TByteSink::WriteDouble(double value) { PutDoubleLE(Reserve(8), value); }

std::vector<uint8_t> SiemensRawBytes(const TScan& scan, const TSettings& settings) {
  const int n = WritablePoints(scan);
  const std::string comment = ConvertedCommentText();
  TByteSink out;
  out.WriteBlock("RAW2", 4);
  out.WriteInt16(1);  // one range
  out.WriteInt16(0);
  out.WriteText(settings.ConvertedTitle, 32, '\0');
  out.WriteText(comment.substr(0, 127), 128, '\0');  // always NUL-terminated
  out.WriteText("NoDate, NoTime", 20, ' ');
  out.WriteBlock("Cu", 2);
  out.WriteFloat(scan.Lambda1);
  out.WriteFloat(scan.Lambda2);
  out.WriteFloat(scan.Lambda2Lambda1);
  out.WriteInt16(0);
  out.WriteInt16(0);
  out.WriteFloat(scan.LambdaMean);
  out.WriteFloat(120.0f);
  out.WriteFloat(0.0f);
  out.WriteFloat(0.0f);
  out.WriteText(comment, 34, '\0');
  // The range header, 60 bytes.
  out.WriteInt16(static_cast<int16_t>(raw2::kWrittenDataOffset - raw2::kHeaderSize));
  out.WriteInt16(static_cast<int16_t>(n));
  out.WriteInt16(10);
  out.WriteInt16(0);
  out.WriteFloat(1.0f);
  out.WriteFloat(scan.Step);
  out.WriteFloat(scan.FirstAngle);
  for (int k = 0; k < 5; ++k) out.WriteFloat(scan.FirstAngle);
  out.WriteInt16(0);
  out.WriteInt16(0);
  out.WriteInt16(0);
  out.WriteInt16(274);
  out.WriteInt16(0);
  out.WriteFloat(0.0f);
  out.WriteFloat(0.0f);
  out.WriteInt16(0);
  for (int i = 0; i < n; ++i) out.WriteFloat(scan.Intensities[static_cast<std::size_t>(i)]);
  return out.Bytes();
}

std::vector<uint8_t> PhilipsRdBytes(const TScan& scan) {
  const int n = WritablePoints(scan);
  TByteSink out;
  out.WriteBlock("V3RD", 4);
  out.WriteText("This file was converted by Oreval", 40, ' ');
  out.WriteText(kContactAddress, 40, ' ');
  out.WriteBlock("0030", 4);
  out.WriteInt16(10);
  out.WriteInt16(35);
  out.WriteInt16(30);
  out.WriteText("", rd::kStepUnits - out.Position(), ' ');
  out.WriteInt16(1111);  // placeholders, overwritten below
  out.WriteInt16(2222);
  out.WriteInt16(3333);
  out.WriteText("", 400, ' ');  // up to offset 533; what the data do not cover stays blank

  out.Seek(rd::kLambda1);
  out.WriteDouble(scan.Lambda1);
  out.WriteDouble(scan.Lambda2);
  out.Seek(rd::kStepUnits);
  // The step's product is rounded to float first (0.02 gives 4); the angles' are truncated unrounded.
  out.WriteInt16(TruncToInt16Bits(static_cast<float>(static_cast<double>(scan.Step) * rd::kUnitsPerDegree)));
  out.WriteInt16(TruncToInt16Bits(static_cast<double>(scan.FirstAngle) * rd::kUnitsPerDegree));
  out.WriteInt16(TruncToInt16Bits(static_cast<double>(scan.LastAngle) * rd::kUnitsPerDegree));
  out.Seek(rd::kStep);
  out.WriteDouble(scan.Step);
  out.WriteDouble(scan.FirstAngle);
  out.WriteDouble(scan.LastAngle);
  out.Seek(rd::kData);
  for (int i = 0; i <= n; ++i) {
    const double intensity = scan.Intensities[static_cast<std::size_t>(i)];
    out.WriteInt16(TruncToInt16Bits(10.0 * std::sqrt(std::fabs(intensity) + 0.5)));
  }
  return out.Bytes();
}

std::string AsciiScanText(const TScan& scan) {
  const int n = WritablePoints(scan);
  std::string text;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    text += CFormat("%7.3f %f\r\n", static_cast<double>(scan.Angles[k]), static_cast<double>(scan.Intensities[k]));
  }
  return text;
}

std::string XdaScanText(const TScan& scan) {
  const int n = WritablePoints(scan);
  std::string text = std::string(kXdaFirstLine) + "\r\n\r\n";
  text += CFormat("%10.4f%10.4f%10.4f    1.0000\r\n", static_cast<double>(scan.FirstAngle),
                  static_cast<double>(scan.LastAngle), static_cast<double>(scan.Step));
  for (int i = 0; i < n; ++i) {
    text += CFormat("%6.0f.", static_cast<double>(scan.Intensities[static_cast<std::size_t>(i)]));
    if ((i + 1) % 10 == 0) text += "\r\n";
  }
  return text;
}

bool WriteSiemensRaw(const Workspace& ws, const std::string& path) {
  return WriteFileAtomically(path, SiemensRawBytes(ws.Scan, ws.Settings));
}

bool WritePhilipsRd(const Workspace& ws, const std::string& path) {
  return WriteFileAtomically(path, PhilipsRdBytes(ws.Scan));
}

bool WriteAsciiScan(const Workspace& ws, const std::string& path) {
  return WriteFileAtomically(path, AsciiScanText(ws.Scan));
}

bool WriteXdaScan(const Workspace& ws, const std::string& path) {
  return WriteFileAtomically(path, XdaScanText(ws.Scan));
}

bool IsPlainFileStem(const std::string& stem) {
  if (stem.empty() || stem == "." || stem == ".." || stem.size() > kMaxStemBytes) return false;
  return stem.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::optional<std::string> ScanOutputName(const TScan& scan, const std::string& extension) {
  if (!IsPlainFileStem(scan.Stem)) return std::nullopt;
  return scan.Drive + scan.Dir + scan.Stem + "." + extension;
}

namespace {

using TScanWriter = bool (*)(const Workspace&, const std::string&);

void SaveScan(Workspace& ws, Platform& platform, const char* extension, TScanWriter writer) {
  const auto name = ScanOutputName(ws.Scan, extension);
  if (!name) {
    platform.Message("\"" + ws.Scan.Stem +
                         "\" cannot name the output file!\nChoose a name with \"Change filename before saving...\", "
                         "please.",
                     kErrorCaption, TMsgIcon::Stop, true);
    return;
  }
  if (FileExists(*name)) {
    std::error_code ec;
    const bool isSource = !ws.Scan.Path.empty() && std::filesystem::equivalent(*name, ws.Scan.Path, ec);
    const std::string question = isSource
                                     ? *name + "\nis the scan file you loaded.\nReplace it with the converted scan?"
                                     : *name + "\nalready exists.\nReplace it?";
    if (platform.MessageBox(question, kSaveCaption, TMsgIcon::Exclamation, TMsgButtons::YesNo, false) !=
        TMsgResult::Yes)
      return;
  }
  platform.SetCursor(TCursor::Wait);
  const bool written = writer(ws, *name);
  platform.SetCursor(TCursor::Arrow);
  if (!written)
    platform.Message("Cannot write\n" + *name + "\nThe scan was not saved!", kErrorCaption, TMsgIcon::Stop, true);
}

}  // namespace

void CMSaveSiemensRaw(Workspace& ws, Platform& platform) { SaveScan(ws, platform, "raw", &WriteSiemensRaw); }
void CMSavePhilipsRd(Workspace& ws, Platform& platform) { SaveScan(ws, platform, "rd", &WritePhilipsRd); }
void CMSaveAsciiScan(Workspace& ws, Platform& platform) { SaveScan(ws, platform, "asc", &WriteAsciiScan); }
void CMSaveXdaScan(Workspace& ws, Platform& platform) { SaveScan(ws, platform, "xda", &WriteXdaScan); }

void CMChangeFileName(Workspace& ws, Platform& platform) {
  const auto entered = platform.InputDialog(kChangeNameCaption, kChangeNamePrompt, "", kChangeNameLength);
  if (!entered) return;
  if (!IsPlainFileStem(*entered)) {
    const std::string text =
        entered->size() > kMaxStemBytes
            ? std::string("This name is too long for a file name!\nEnter a shorter one, please.")
            : "\"" + *entered + "\" is not a file name!\nEnter a name without a directory, please.";
    platform.Message(text, kErrorCaption, TMsgIcon::Stop, true);
    return;
  }
  TScan& scan = ws.Scan;
  scan.Stem = *entered;
  scan.Path = scan.Drive + scan.Dir + scan.Stem + scan.Ext;
  platform.SetCaption(MainCaption(ws));
  platform.Repaint();
}

}  // namespace oreval
