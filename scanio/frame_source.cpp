// Frames of a series read one at a time: the last file's bytes (or its open HDF5 file) are kept for its
// further blocks, nothing else.
#include "scanio/frame_source.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>

#include "core/file_io.h"
#include "scanio/format_table.h"
#include "scanio/hdf5_reader.h"

namespace oreval {
namespace {

constexpr int kHdf5Format = 19;
// Formats whose files may hold several scans, ranges, data routes or frames: only their files are opened
// to count blocks while the frames are listed.
constexpr int kSeveralBlocks[] = {2, 15, 16, 17, 18, kHdf5Format};

bool MayHoldSeveral(int format) {
  return std::find(std::begin(kSeveralBlocks), std::end(kSeveralBlocks), format) != std::end(kSeveralBlocks);
}

// The readers' note naming the block count: the series names every frame itself.
bool IsBlockNote(const std::string& note) { return note.rfind("The file holds ", 0) == 0; }

std::vector<uint8_t> FileStart(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(4096);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  return bytes;
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace

struct TFrameSource::TOpenFile {
  std::size_t File = 0;
  int Format = 0;
  int Blocks = 1;
  std::vector<uint8_t> Bytes;         // the whole file, except for HDF5
  std::unique_ptr<THdf5Frames> Hdf5;  // frames read from disk one at a time
  std::map<std::string, std::optional<std::vector<double>>> Keys;
  std::string Error;  // why the file cannot be read
};

TFrameSource::TFrameSource(std::vector<std::string> files, std::optional<int> format, std::optional<int> block,
                           int settingsFormat)
    : Files_(std::move(files)), Format_(format), Block_(block), SettingsFormat_(settingsFormat) {}

TFrameSource::~TFrameSource() = default;

TFrameSource::TOpenFile* TFrameSource::Open(std::size_t file, std::string& error) {
  if (!Current_ || Current_->File != file) {
    Current_.reset();
    auto open = std::make_unique<TOpenFile>();
    open->File = file;
    const std::string& path = Files_[file];
    if (!FileExists(path)) {
      open->Error = "file not found";
    } else if (Format_ ? *Format_ == kHdf5Format : SniffHdf5(FileStart(path))) {
      open->Format = kHdf5Format;
      open->Hdf5 = THdf5Frames::OpenFile(path, open->Error);
      if (open->Hdf5)
        open->Blocks = open->Hdf5->Frames();
      else
        open->Error = "not loaded as HDF5/NeXus (" + OneLine(open->Error) + ")";
    } else if (auto bytes = ReadWholeFile(path)) {
      open->Bytes = std::move(*bytes);
      open->Format = Format_.value_or(FormatForContent(path, open->Bytes, SettingsFormat_));
      const TFormatDescriptor* format = FindScanFormat(open->Format);
      if (!format) {
        open->Error = "no reader for format " + std::to_string(open->Format);
      } else if (MayHoldSeveral(open->Format)) {
        const TReadResult first = format->Reader(open->Bytes, {});
        if (first.Scan) open->Blocks = std::max(1, first.Scan->Blocks);
      }
    } else {
      open->Error = "cannot be read";
    }
    Current_ = std::move(open);
  }
  error = Current_->Error;
  return error.empty() ? Current_.get() : nullptr;
}

std::vector<TFrame> TFrameSource::List() {
  const std::lock_guard<std::mutex> guard(Lock_);
  std::vector<TFrame> frames;
  for (std::size_t f = 0; f < Files_.size(); ++f) {
    int blocks = 1;
    // A format of one block per file is known without opening the file.
    if (!Format_ || MayHoldSeveral(*Format_)) {
      std::string error;
      if (const TOpenFile* open = Open(f, error)) blocks = open->Blocks;
    }
    if (Block_) {
      frames.push_back({f, *Block_, blocks});
    } else {
      for (int b = 0; b < blocks; ++b) frames.push_back({f, b, blocks});
    }
  }
  return frames;
}

std::optional<TScanData> TFrameSource::Read(const TFrame& frame, const TReadOptions& options, int& format,
                                            std::ostream& err) {
  const std::lock_guard<std::mutex> guard(Lock_);
  const std::string name = Path(frame) + (frame.Blocks > 1 ? " frame " + std::to_string(frame.Block + 1) : "");
  std::string error;
  TOpenFile* open = Open(frame.File, error);
  if (!open) {
    err << Path(frame) << ": " << error << '\n';
    return std::nullopt;
  }
  format = open->Format;
  const TFormatDescriptor* descriptor = FindScanFormat(open->Format);
  TReadOptions blockOptions = options;
  blockOptions.Block = frame.Block;
  TReadResult result = open->Hdf5 ? open->Hdf5->ReadFrame(frame.Block) : descriptor->Reader(open->Bytes, blockOptions);
  if (!result.Scan || result.Scan->Count() == 0) {
    err << name << ": not loaded as " << descriptor->Name << " ("
        << OneLine(result.Scan ? "no scan points" : result.Error) << ")\n";
    return std::nullopt;
  }
  for (const std::string& note : result.Scan->Notes)
    if (!IsBlockNote(note)) err << name << ": " << OneLine(note) << '\n';
  result.Scan->Notes.clear();
  return std::move(result.Scan);
}

std::optional<double> TFrameSource::Key(const TFrame& frame, std::size_t place, const std::string& key) {
  if (key == "frame") return static_cast<double>(place + 1);
  if (key == "name") {
    std::string stem = Path(frame).substr(Path(frame).rfind('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    const auto last = stem.find_last_of("0123456789");
    if (last == std::string::npos) return std::nullopt;
    const auto first = stem.find_last_not_of("0123456789", last);
    const std::size_t from = first == std::string::npos ? 0 : first + 1;
    return std::strtod(stem.substr(from, last - from + 1).c_str(), nullptr);
  }
  const std::lock_guard<std::mutex> guard(Lock_);
  std::string error;
  TOpenFile* open = Open(frame.File, error);
  if (!open) return std::nullopt;
  if (!open->Hdf5) {
    // The other readers give a scan's values with the scan itself.
    const TFormatDescriptor* format = FindScanFormat(open->Format);
    TReadOptions options;
    options.Block = frame.Block;
    const TReadResult read = format->Reader(open->Bytes, options);
    if (read.Scan)
      for (const auto& [name, value] : read.Scan->FrameValues)
        if (name == key) return value;
    return std::nullopt;
  }
  auto [it, added] = open->Keys.try_emplace(key);
  if (added) it->second = open->Hdf5->FrameValues(key);
  if (!it->second || frame.Block < 0 || static_cast<std::size_t>(frame.Block) >= it->second->size())
    return std::nullopt;
  return (*it->second)[static_cast<std::size_t>(frame.Block)];
}

std::string TFrameSource::Suffix(const TFrame& frame) {
  return frame.Blocks > 1 ? ":" + std::to_string(frame.Block + 1) : "";
}

}  // namespace oreval
