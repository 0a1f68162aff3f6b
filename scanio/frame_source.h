// The frames of a series: every scan, range or frame of the files given, listed first and read one at a time,
// so a stack of thousands of frames is never held in memory.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scanio/scan_data.h"

namespace oreval {
class THdf5Frames;
}

namespace oreval {

struct TFrame {
  std::size_t File = 0;  // in the file list
  int Block = 0;         // from 0
  int Blocks = 1;        // of its file
};

class TFrameSource {
 public:
  // format: --format (else each file's content, then its extension, then settingsFormat); block: --block
  // (from 0), else every block of a file holding several.
  TFrameSource(std::vector<std::string> files, std::optional<int> format, std::optional<int> block, int settingsFormat);
  ~TFrameSource();

  // In file order, then block order. A file whose blocks cannot be counted is listed once; its read reports why.
  std::vector<TFrame> List();
  // The frame's scan data and format code; nothing after a line on err. Callers may read from several threads.
  std::optional<TScanData> Read(const TFrame& frame, const TReadOptions& options, int& format, std::ostream& err);
  // The value an order key gives the frame: "name" is the last number in the file's name (then the block),
  // "frame" the place in the list; other keys are the reader's per-frame values (HDF5 datasets such as
  // "temperature" or "time", XRDML "time" from each scan's start time stamp). Nothing when the reader gives none.
  std::optional<double> Key(const TFrame& frame, std::size_t place, const std::string& key);

  const std::string& Path(const TFrame& frame) const { return Files_[frame.File]; }
  // How its rows name the frame: the file's stem, with ":K" (from 1) for a file of several blocks.
  static std::string Suffix(const TFrame& frame);

 private:
  struct TOpenFile;
  // The open file of the frame (the last one is kept), or nothing with the reason in error.
  TOpenFile* Open(std::size_t file, std::string& error);

  std::vector<std::string> Files_;
  std::optional<int> Format_, Block_;
  int SettingsFormat_;
  std::mutex Lock_;
  std::unique_ptr<TOpenFile> Current_;
};

}  // namespace oreval
