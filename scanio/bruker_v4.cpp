// Bruker readers. RAW4: after the 61-byte file header come records of (uint32 type, uint32 length
// including these eight bytes); type 30 holds the wavelengths, and a record of type 0 is a range block:
// a 160-byte header (start, step, count, data record size, length of the extra records), variable-length
// extra records, then the data records (float32 counts, or float32 counts and an int32 flag). Only the
// first range is loaded unless another is asked for; a note says how many there are. BRML: DataContainer.xml names the
// raw data document; the first <DataRoute> of that document holds one <Datum> per step ("time, ?, axis values...,
// counts"), its <ScanAxisInfo> elements tell which column is 2θ.
#include "scanio/bruker_v4.h"

#include <algorithm>
#include <pugixml.hpp>
#include <string>

#include "scanio/archive_xml.h"
#include "scanio/binary_reader.h"

namespace oreval {
namespace {

constexpr std::string_view kRaw4Signature = "RAW4.00";

struct TRaw4Range {
  double Start = 0, Step = 0, Lambda = 0;
  uint32_t Count = 0, DatumSize = 0;
  std::size_t Data = 0;  // offset of the first data record
};

// The range block at offset; nothing when its header lies outside the file.
std::optional<TRaw4Range> RangeAt(const std::vector<uint8_t>& file, std::size_t offset) {
  const auto start = ReadDoubleAt(file, offset + raw4::kRangeStart);
  const auto step = ReadDoubleAt(file, offset + raw4::kRangeStep);
  const auto count = ReadInt32At(file, offset + raw4::kRangeCount);
  const auto lambda = ReadDoubleAt(file, offset + raw4::kRangeLambda);
  const auto datum = ReadInt32At(file, offset + raw4::kRangeDatumSize);
  const auto extra = ReadInt32At(file, offset + raw4::kRangeExtraLength);
  if (!start || !step || !count || !lambda || !datum || !extra || file.size() < offset + raw4::kRangeHeaderSize)
    return std::nullopt;
  TRaw4Range r{*start, *step, *lambda, static_cast<uint32_t>(*count), static_cast<uint32_t>(*datum), 0};
  r.Data = offset + raw4::kRangeHeaderSize + static_cast<uint32_t>(*extra);
  return r;
}

std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t comma = text.find(',');
    parts.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

TReadResult ReadBrukerRaw4(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  if (ReadBytesAt(bytes, 0, kRaw4Signature.size()) != kRaw4Signature)
    return TReadResult::Refused("This is not a valid Bruker RAW4 file!\nTry another, please!");
  std::optional<double> alpha1, alpha2, ratio;
  std::size_t offset = raw4::kHeaderSize;
  std::optional<TRaw4Range> first;
  for (;;) {
    const auto type = ReadInt32At(bytes, offset);
    const auto length = ReadInt32At(bytes, offset + 4);
    if (!type || !length) return RefuseDamaged(kRaw4What, kDamagedReasonTruncated);
    if (static_cast<uint32_t>(*type) == raw4::kRangeType) {
      first = RangeAt(bytes, offset);
      break;
    }
    if (static_cast<uint32_t>(*type) == raw4::kWavelengthType) {
      alpha1 = ReadDoubleAt(bytes, offset + raw4::kLambdaAlpha1);
      alpha2 = ReadDoubleAt(bytes, offset + raw4::kLambdaAlpha2);
      ratio = ReadDoubleAt(bytes, offset + raw4::kLambdaRatio);
    }
    if (*length < 8) return RefuseDamaged(kRaw4What, kDamagedReasonTruncated);
    offset += static_cast<uint32_t>(*length);
  }
  if (!first) return RefuseDamaged(kRaw4What, kDamagedReasonTruncated);
  // Further ranges follow the data of the one before.
  std::vector<TRaw4Range> ranges{*first};
  for (;;) {
    const TRaw4Range& last = ranges.back();
    const std::size_t size = static_cast<std::size_t>(last.Count) * last.DatumSize;
    const std::size_t next = last.Data + size;
    if (last.DatumSize == 0 || next <= last.Data || next >= bytes.size()) break;
    const auto type = ReadInt32At(bytes, next);
    const auto range = RangeAt(bytes, next);
    if (!type || *type != 0 || !range || range->Data <= next) break;
    ranges.push_back(*range);
  }
  const int blocks = static_cast<int>(ranges.size());
  if (options.Block < 0 || options.Block >= blocks) return RefuseBlock(blocks, "ranges", options.Block);
  const TRaw4Range& r = ranges[static_cast<std::size_t>(options.Block)];
  if (r.Count < 1 || r.Count > 0x7fffffffu) return RefuseDamaged(kRaw4What, kDamagedReasonCount);
  if (!IsUsableGrid(r.Start, r.Step, r.Count)) return RefuseDamaged(kRaw4What, kDamagedReasonStep);
  if (r.DatumSize != 4 && r.DatumSize != 8)
    return RefuseDamaged(kRaw4What, "Its data records have a size this program does not read.");
  if (r.Data >= bytes.size()) return RefuseDamaged(kRaw4What, kDamagedReasonDataOffset);

  TScanData scan;
  const std::size_t held = (bytes.size() - r.Data) / r.DatumSize;
  const std::size_t limit = static_cast<std::size_t>(kMaxScanPoints);
  const std::size_t kept = std::min<std::size_t>({held, r.Count, limit + 1});
  for (std::size_t i = 0; i < kept; ++i)
    scan.Add(static_cast<float>(r.Start + r.Step * static_cast<double>(i)),
             *ReadFloatAt(bytes, r.Data + i * r.DatumSize));
  if (held < r.Count && held < limit) {
    const std::size_t declared = std::min<std::size_t>(r.Count, limit);
    scan.Notes.push_back(MissingNote(static_cast<int>(declared - held), static_cast<int>(declared)));
  }
  if (!FinishScan(scan)) return RefuseDamaged(kRaw4What, kDamagedReasonNoPoints);
  if (!alpha1 || !(*alpha1 > 0)) alpha1 = r.Lambda;
  SetWavelengths(scan, alpha1, alpha2, ratio);
  NoteBlocks(scan, blocks, "ranges", options.Block);
  return TReadResult::Accepted(std::move(scan));
}

bool SniffBrukerRaw4(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < raw4::kHeaderSize ||
      std::string_view(reinterpret_cast<const char*>(bytes.data()), kRaw4Signature.size()) != kRaw4Signature)
    return false;
  // The records up to the first range block, and room for that block's header.
  std::size_t offset = raw4::kHeaderSize;
  for (;;) {
    const auto type = ReadInt32At(bytes, offset);
    const auto length = ReadInt32At(bytes, offset + 4);
    if (!type || !length) return false;
    if (static_cast<uint32_t>(*type) == raw4::kRangeType) return bytes.size() >= offset + raw4::kRangeHeaderSize;
    if (*length < 8) return false;
    offset += static_cast<uint32_t>(*length);
  }
}

TReadResult ReadBrmlScan(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  if (auto refusal = RefuseWithoutZip(kBrmlWhat)) return *refusal;
  std::string member = "Experiment0/RawData0.xml";
  if (const auto container = ReadZipMember(bytes, "Experiment0/DataContainer.xml")) {
    pugi::xml_document doc;
    if (!ParseXml(doc, *container)) return RefuseDamaged(kBrmlWhat, kReasonNotXml);
    const pugi::xml_node reference = ChildNamed(DescendantNamed(doc, "RawDataReferenceList"), "string");
    if (reference) member = reference.text().get();
  }
  const auto raw = ReadZipMember(bytes, member);
  if (!raw) return RefuseDamaged(kBrmlWhat, kReasonArchive);
  pugi::xml_document doc;
  if (!ParseXml(doc, *raw)) return RefuseDamaged(kBrmlWhat, kReasonNotXml);
  const std::vector<pugi::xml_node> routes = ChildrenNamed(DescendantNamed(doc, "DataRoutes"), "DataRoute");
  if (routes.empty()) return RefuseDamaged(kBrmlWhat, kReasonNoScan);
  const int blocks = static_cast<int>(routes.size());
  if (options.Block < 0 || options.Block >= blocks) return RefuseBlock(blocks, "data routes", options.Block);
  const pugi::xml_node route = routes[static_cast<std::size_t>(options.Block)];

  // The datum's columns: time, a flag, one value per scan axis, counts.
  const std::vector<pugi::xml_node> axes =
      ChildrenNamed(ChildNamed(ChildNamed(route, "ScanInformation"), "ScanAxes"), "ScanAxisInfo");
  std::size_t twoTheta = 0;
  for (std::size_t k = 0; k < axes.size(); ++k)
    if (std::string_view(axes[k].attribute("AxisId").value()) == "TwoTheta") twoTheta = k;
  TScanData scan;
  for (const pugi::xml_node& datum : ChildrenNamed(route, "Datum")) {
    if (scan.Count() > kMaxScanPoints) break;
    const std::vector<std::string_view> fields = SplitCommas(datum.text().get());
    // Without axis descriptions the first axis column (after time and flag) is taken for 2θ.
    const std::size_t angleAt =
        axes.empty() ? 2 : fields.size() - 1 - std::min(axes.size(), fields.size() - 1) + twoTheta;
    if (fields.size() < 3 || angleAt + 1 >= fields.size()) return RefuseDamaged(kBrmlWhat, kReasonMismatch);
    const auto angle = ParseNumber(fields[angleAt]);
    const auto counts = ParseNumber(fields.back());
    if (!angle || !counts) return RefuseDamaged(kBrmlWhat, kReasonBadNumbers);
    scan.Add(static_cast<float>(*angle), static_cast<float>(*counts));
  }
  if (!FinishScan(scan)) return RefuseDamaged(kBrmlWhat, scan.Count() == 0 ? kReasonNoScan : kReasonAngles);
  SetWavelengths(scan, NumberOfAttribute(DescendantNamed(doc, "WaveLengthAlpha1"), "Value"),
                 NumberOfAttribute(DescendantNamed(doc, "WaveLengthAlpha2"), "Value"),
                 NumberOfAttribute(DescendantNamed(doc, "WaveLengthRatio"), "Value"));
  NoteBlocks(scan, blocks, "data routes", options.Block);
  return TReadResult::Accepted(std::move(scan));
}

bool SniffBrml(const std::vector<uint8_t>& bytes) {
  if (!LooksLikeZip(bytes)) return false;
  for (const std::string& name : ZipMemberNames(bytes))
    if (name == "Experiment0/DataContainer.xml") return true;
  return false;
}

}  // namespace oreval
