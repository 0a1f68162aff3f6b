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
#include "core/startup.h"
#include "scanio/binary_reader.h"
#include "scanio/format_table.h"
#include "scanio/philips.h"
#include "scanio/siemens_raw.h"

namespace oreval {
namespace {

// trunc(value) stored as its low 16 bits, as a 16-bit integer store of it does; 0 for a non-number.
int16_t TruncToInt16Bits(double value) {
  if (!std::isfinite(value)) return 0;
  // The remainder keeps the value within what the integer casts can hold, however large it was:
  // 70000.7 becomes 70000, then 4464. Going through uint16_t keeps the bit pattern, so 40000 is
  // stored as -25536 and reads as 40000 when taken as unsigned.
  const auto low = static_cast<int64_t>(std::fmod(std::trunc(value), 65536.0));  // exact, |low| < 65536
  return static_cast<int16_t>(static_cast<uint16_t>(low));
}

std::string ConvertedCommentText() { return std::string(kConvertedComment) + kContactAddress; }

// The first stored angle comes before the FirstAngle field, which serves only a scan without
// points.
float FirstPoint(const TScanData& scan) { return scan.Angles.empty() ? scan.FirstAngle : scan.Angles.front(); }

// The end of the even grid the layouts describe: the last point's place on it.
double GridEnd(const TScanData& scan) {
  // 101 points from 10 in steps of 0.02 end at 12, as there is one step fewer than points. The max
  // keeps an empty scan's end at its start instead of one step before it.
  return static_cast<double>(FirstPoint(scan)) + std::max(scan.Count() - 1, 0) * static_cast<double>(scan.Step);
}

float Wavelength(const std::optional<float>& value, float fallback) { return value.value_or(fallback); }

}  // namespace

// Makes room at the current position and moves past it. Bytes_ only grows: after a Seek backwards
// the old fields are overwritten in place, and a gap left by a Seek beyond the end is filled with
// zeros. The pointer holds only until the next Reserve, as resize may move the bytes.
uint8_t* TByteSink::Reserve(std::size_t length) {
  if (Bytes_.size() < Pos_ + length) Bytes_.resize(Pos_ + length, 0);
  uint8_t* p = Bytes_.data() + Pos_;
  Pos_ += length;
  return p;
}

void TByteSink::WriteBlock(const void* data, std::size_t length) {
  // With no bytes to copy, data may be null, which memcpy does not allow even for length 0.
  if (length) std::memcpy(Reserve(length), data, length);
}

void TByteSink::WriteText(const std::string& text, std::size_t fieldLength, char fill) {
  uint8_t* p = Reserve(fieldLength);
  // Text as long as the field or longer fills it without a terminator; a caller that needs one
  // must cut the text itself, as SiemensRawBytes does for its 128-byte comment.
  const std::size_t n = std::min(text.size(), fieldLength);
  std::memcpy(p, text.data(), n);
  std::memset(p + n, static_cast<unsigned char>(fill), fieldLength - n);
}

void TByteSink::WriteInt16(int16_t value) { PutInt16LE(Reserve(2), value); }
void TByteSink::WriteFloat(float value) { PutFloatLE(Reserve(4), value); }
void TByteSink::WriteDouble(double value) { PutDoubleLE(Reserve(8), value); }

std::vector<uint8_t> SiemensRawBytes(const TScanData& scan, const std::string& title) {
  const int n = scan.Count();
  // Supplies the wavelengths for a scan that carries none of its own.
  const TScan defaults;
  const float first = FirstPoint(scan);
  const std::string comment = ConvertedCommentText();
  // The fields are written in sequence without a Seek, so each width matters: those before the
  // range header add up to 256 bytes, and a field added or resized would shift everything behind
  // it.
  TByteSink out;
  out.WriteBlock("RAW2", 4);
  out.WriteInt16(1);  // one range
  out.WriteInt16(0);
  out.WriteText(title, 32, '\0');
  out.WriteText(comment.substr(0, 127), 128, '\0');  // always NUL-terminated
  out.WriteText("NoDate, NoTime", 20, ' ');
  out.WriteBlock("Cu", 2);
  out.WriteFloat(Wavelength(scan.Lambda1, defaults.Lambda1));
  out.WriteFloat(Wavelength(scan.Lambda2, defaults.Lambda2));
  out.WriteFloat(Wavelength(scan.Lambda2Lambda1, defaults.Lambda2Lambda1));
  out.WriteInt16(0);
  out.WriteInt16(0);
  out.WriteFloat(Wavelength(scan.LambdaMean, defaults.LambdaMean));
  out.WriteFloat(120.0f);
  out.WriteFloat(0.0f);
  out.WriteFloat(0.0f);
  // The 34 bytes hold the comment up to the comma before the contact text, with no room for a NUL.
  out.WriteText(comment, 34, '\0');
  // The range header, 60 bytes.
  out.WriteInt16(static_cast<int16_t>(raw2::kWrittenDataOffset - raw2::kHeaderSize));
  out.WriteInt16(static_cast<int16_t>(n));
  out.WriteInt16(10);
  out.WriteInt16(0);
  out.WriteFloat(1.0f);
  out.WriteFloat(scan.Step);
  out.WriteFloat(first);
  for (int k = 0; k < 5; ++k) out.WriteFloat(first);
  out.WriteInt16(0);
  out.WriteInt16(0);
  out.WriteInt16(0);
  out.WriteInt16(274);
  out.WriteInt16(0);
  out.WriteFloat(0.0f);
  out.WriteFloat(0.0f);
  out.WriteInt16(0);
  // The range header's 60 bytes end at offset 316, where the intensities follow directly. The
  // distance kWrittenDataOffset - kHeaderSize written above has to agree with the fields between.
  for (int i = 0; i < n; ++i) out.WriteFloat(scan.Intensities[static_cast<std::size_t>(i)]);
  return out.Bytes();
}

std::vector<uint8_t> PhilipsRdBytes(const TScanData& scan) {
  const int n = scan.Count();
  const TScan defaults;
  const double first = FirstPoint(scan), last = GridEnd(scan);
  // The header is laid down in sequence first, with placeholders and blanks, and then filled in by
  // Seek. The order matters, because the blank run would wipe out fields that were written before
  // it.
  TByteSink out;
  out.WriteBlock("V3RD", 4);
  out.WriteText("This file was converted by Oreval", 40, ' ');
  out.WriteText(kContactAddress, 40, ' ');
  out.WriteBlock("0030", 4);
  out.WriteInt16(10);
  out.WriteInt16(35);
  out.WriteInt16(30);
  // The fields so far end at offset 94. kStepUnits must not be smaller than that, since the
  // unsigned difference would wrap round to a huge length.
  out.WriteText("", rd::kStepUnits - out.Position(), ' ');
  out.WriteInt16(1111);  // placeholders, overwritten below
  out.WriteInt16(2222);
  out.WriteInt16(3333);
  out.WriteText("", 400, ' ');  // up to offset 533; what the data do not cover stays blank

  out.Seek(rd::kLambda1);
  out.WriteDouble(Wavelength(scan.Lambda1, defaults.Lambda1));
  out.WriteDouble(Wavelength(scan.Lambda2, defaults.Lambda2));
  out.Seek(rd::kStepUnits);
  // The step's product is rounded to float first (0.02 gives 4); the angles' are truncated unrounded.
  out.WriteInt16(TruncToInt16Bits(static_cast<float>(static_cast<double>(scan.Step) * rd::kUnitsPerDegree)));
  out.WriteInt16(TruncToInt16Bits(first * rd::kUnitsPerDegree));
  out.WriteInt16(TruncToInt16Bits(last * rd::kUnitsPerDegree));
  // The exact angles, which the reader prefers to the unit fields they lie within one unit of.
  out.Seek(rd::kStep);
  out.WriteDouble(scan.Step);
  out.WriteDouble(first);
  out.WriteDouble(last);
  out.Seek(rd::kData);
  // The points, then the code of a zero intensity where the arrays held nothing.
  for (int i = 0; i <= n; ++i) {
    const double intensity = i < n ? scan.Intensities[static_cast<std::size_t>(i)] : 0.0;
    // The layout stores ten times the square root: 100 gives 10 * sqrt(100.5) = 100.2, stored as
    // 100, which stands for 100² / 100 = 100 again. The additional zero point gives 7.07 and is
    // stored as 7. fabs keeps the root defined for a negative intensity, whose sign the code
    // cannot carry.
    out.WriteInt16(TruncToInt16Bits(10.0 * std::sqrt(std::fabs(intensity) + 0.5)));
  }
  return out.Bytes();
}

std::string AsciiScanText(const TScanData& scan) {
  const int n = scan.Count();
  std::string text;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Writes the point's own angle, rounded to three decimals, instead of computing it from the
    // start and Step as the grid layouts do.
    text += CFormat("%7.3f %f\r\n", static_cast<double>(scan.Angles[k]), static_cast<double>(scan.Intensities[k]));
  }
  return text;
}

std::string XdaScanText(const TScanData& scan) {
  const int n = scan.Count();
  std::string text = std::string(kXdaFirstLine) + "\r\n\r\n";
  // Three columns of ten characters with nothing between them: a start of 10 is written as three
  // blanks and 10.0000.
  text += CFormat("%10.4f%10.4f%10.4f    1.0000\r\n", static_cast<double>(FirstPoint(scan)), GridEnd(scan),
                  static_cast<double>(scan.Step));
  for (int i = 0; i < n; ++i) {
    // Rounds to a whole count and closes it with a point, so 123.4 becomes three blanks and
    // "123.". A count of more than six digits widens its field, but the point still separates it
    // from the next one.
    text += CFormat("%6.0f.", static_cast<double>(scan.Intensities[static_cast<std::size_t>(i)]));
    if ((i + 1) % 10 == 0) text += "\r\n";
  }
  return text;
}

namespace {

// The Encode functions bring the encoders to the one signature the table needs. This is the only
// layout that takes something from the settings, its title.
std::vector<uint8_t> EncodeSiemensRaw(const TScanData& scan, const TSettings& settings) {
  return SiemensRawBytes(scan, settings.ConvertedTitle);
}
std::vector<uint8_t> EncodePhilipsRd(const TScanData& scan, const TSettings&) { return PhilipsRdBytes(scan); }
std::vector<uint8_t> TextBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::vector<uint8_t> EncodeAscii(const TScanData& scan, const TSettings&) { return TextBytes(AsciiScanText(scan)); }
std::vector<uint8_t> EncodeXda(const TScanData& scan, const TSettings&) { return TextBytes(XdaScanText(scan)); }

// The save commands look their writers up by these names, and SaveScan dereferences the result
// untested, so a name changed here must be changed there too. The number is the format
// ReadBackProblem passes to ReadScan, and it has to belong to the same layout as the encoder.
constexpr TScanWriter kWriters[] = {
    {"raw", "raw", 2, &EncodeSiemensRaw},
    {"rd", "rd", 9, &EncodePhilipsRd},
    {"asc", "asc", 3, &EncodeAscii},
    {"xda", "xda", 14, &EncodeXda},
};

// A point reads back as itself when its angle stays within a quarter step and its intensity within a
// hundredth of the scan's largest one: the rounding every layout has (three decimals, whole counts,
// v² / 100) stays below that for scans of counts; a scan of small corrected values does not.
constexpr double kAngleTolerance = 0.25;      // of the step
constexpr double kIntensityTolerance = 0.01;  // of the largest intensity

}  // namespace

std::span<const TScanWriter> ScanWriters() { return kWriters; }

// The name must match exactly, including case; an unknown one gives null. The pointer leads into
// the constant table and is not to be freed.
const TScanWriter* FindScanWriter(const std::string& name) {
  for (const auto& w : kWriters)
    if (name == w.Name) return &w;
  return nullptr;
}

// Decodes the bytes in memory with the reader of the same format, then compares the count, the
// angles and the intensities, and reports the first difference it meets. The count has to be
// compared first, because the loop indexes both scans by the same i.
std::string ReadBackProblem(const TScanWriter& writer, const TScanData& scan, const std::vector<uint8_t>& encoded) {
  const TReadResult back = ReadScan(writer.ReadBackFormat, encoded);
  const int n = scan.Count();
  // A refused file is no problem when the scan had no points, since there was nothing to get back.
  if (!back.Scan) return n == 0 ? std::string() : "it cannot be read back at all.";
  const TScanData& b = *back.Scan;
  if (b.Count() != n) return CFormat("it holds %d points instead of %d.", b.Count(), n);
  double largest = 0;
  for (const float v : scan.Intensities) largest = std::max(largest, std::fabs(static_cast<double>(v)));
  // A step of 0.02 allows 0.005. The lower bound of 0.001 keeps the limit above zero for a scan
  // whose step is 0.
  const double angleLimit = kAngleTolerance * std::max(std::fabs(static_cast<double>(scan.Step)), 1e-3);
  // A largest intensity of 5000 allows 50 at every point, the weak ones included. The lower bound
  // serves a scan of zeros, whose limit would otherwise be 0.
  const double intensityLimit = std::max(kIntensityTolerance * largest, 1e-6);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    const double a = scan.Angles[i], ba = b.Angles[i], v = scan.Intensities[i], bv = b.Intensities[i];
    // Written as a negation so that a NaN, which fails every comparison, counts as a difference.
    if (!(std::fabs(ba - a) <= angleLimit))
      return CFormat("the angle of point %zu reads back as %g instead of %g.", i + 1, ba, a);
    if (!(std::fabs(bv - v) <= intensityLimit))
      return CFormat("the intensity of point %zu reads back as %g instead of %g.", i + 1, bv, v);
  }
  return {};
}

std::string ReadBackWarning(const std::string& path, const std::string& problem) {
  return path + "\nwas written, but it will not read back as the loaded scan:\n" + problem;
}

bool WriteScan(const TScanWriter& writer, const TScanData& scan, const TSettings& settings, const std::string& path,
               std::string* problem) {
  const std::vector<uint8_t> bytes = writer.Encode(scan, settings);
  // A problem does not stop the writing: it only goes back to the caller, and the result tells of
  // the file alone. Without a problem pointer the bytes are not decoded at all.
  if (problem) *problem = ReadBackProblem(writer, scan, bytes);
  return WriteFileAtomically(path, bytes);
}

std::optional<std::string> ScanOutputName(const TScan& scan, const std::string& extension) {
  // CMChangeFileName lets the user type the stem, so it is tested before it is joined to the
  // directory.
  if (!IsPlainFileStem(scan.Stem)) return std::nullopt;
  return scan.Drive + scan.Dir + scan.Stem + "." + extension;
}

namespace {

void SaveScan(Workspace& ws, Platform& platform, const char* name) {
  const TScanWriter& writer = *FindScanWriter(name);
  const auto path = ScanOutputName(ws.Scan, writer.Extension);
  if (!path) {
    platform.Message("\"" + ws.Scan.Stem +
                         "\" cannot name the output file!\nChoose a name with \"Change filename before saving...\", "
                         "please.",
                     kErrorCaption, TMsgIcon::Stop, true);
    return;
  }
  if (FileExists(*path)) {
    std::error_code ec;
    const bool isSource = !ws.Scan.Path.empty() && std::filesystem::equivalent(*path, ws.Scan.Path, ec);
    const std::string question = isSource
                                     ? *path + "\nis the scan file you loaded.\nReplace it with the converted scan?"
                                     : *path + "\nalready exists.\nReplace it?";
    if (platform.MessageBox(question, kSaveCaption, TMsgIcon::Exclamation, TMsgButtons::YesNoDefaultNo, false) !=
        TMsgResult::Yes)
      return;
  }
  platform.SetCursor(TCursor::Wait);
  std::string problem;
  const bool written = WriteScan(writer, ScanDataOf(ws.Scan), ws.Settings, *path, &problem);
  platform.SetCursor(TCursor::Arrow);
  if (!written) {
    platform.Message("Cannot write\n" + *path + "\nThe scan was not saved!", kErrorCaption, TMsgIcon::Stop, true);
    return;
  }
  ws.State.StatusText = PaddedStatus(kSavedStatus + *path);
  platform.UpdateStatus();
  if (!problem.empty()) platform.Message(ReadBackWarning(*path, problem), kSaveCaption, TMsgIcon::Exclamation, false);
}

}  // namespace

void CMSaveSiemensRaw(Workspace& ws, Platform& platform) { SaveScan(ws, platform, "raw"); }
void CMSavePhilipsRd(Workspace& ws, Platform& platform) { SaveScan(ws, platform, "rd"); }
void CMSaveAsciiScan(Workspace& ws, Platform& platform) { SaveScan(ws, platform, "asc"); }
void CMSaveXdaScan(Workspace& ws, Platform& platform) { SaveScan(ws, platform, "xda"); }

void CMChangeFileName(Workspace& ws, Platform& platform) {
  const auto entered = platform.InputDialog(kChangeNameCaption, kChangeNamePrompt, "", kChangeNameLength);
  // A cancelled dialog changes nothing.
  if (!entered) return;
  // The same test as in ScanOutputName, so a name accepted here is not turned down later when
  // saving.
  if (!IsPlainFileStem(*entered)) {
    const std::string text =
        entered->size() > kMaxStemBytes
            ? std::string("This name is too long for a file name!\nEnter a shorter one, please.")
            : "\"" + *entered + "\" is not a file name!\nEnter a name without a directory, please.";
    platform.Message(text, kErrorCaption, TMsgIcon::Stop, true);
    return;
  }
  TScan& scan = ws.Scan;
  // Only the names in memory change; no file is renamed, and Drive, Dir and Ext stay as they are.
  scan.Stem = *entered;
  scan.Path = scan.Drive + scan.Dir + scan.Stem + scan.Ext;
  platform.SetCaption(MainCaption(ws));
  platform.Repaint();
}

}  // namespace oreval
