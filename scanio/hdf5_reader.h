// HDF5/NeXus 1D data (format 19): an NXdata group with a 2θ axis and a frames × points signal, as azimuthal
// integration tools write a stack of integrated frames. libhdf5 is opened on first use, not linked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scanio/format_table.h"

namespace oreval {

inline constexpr const char* kHdf5What = "This HDF5 file";

// The frames of one file, read one at a time from disk (or from an image in memory): only the axis and one
// frame's intensities are held. Not thread-safe; callers serialise reads of one object.
class THdf5Frames {
 public:
  // Nothing, with the reason in error, when the library is missing, the file is damaged or holds no NXdata
  // with a 2θ axis.
  static std::unique_ptr<THdf5Frames> OpenFile(const std::string& path, std::string& error);
  static std::unique_ptr<THdf5Frames> OpenImage(const std::vector<uint8_t>& bytes, std::string& error);
  ~THdf5Frames();
  THdf5Frames(const THdf5Frames&) = delete;
  THdf5Frames& operator=(const THdf5Frames&) = delete;

  int Frames() const;
  int Points() const;
  // Frame k (from 0) as scan data; a refusal when it cannot be read or holds non-finite values.
  TReadResult ReadFrame(int frame) const;
  // One value per frame from a dataset named key (letter case ignored) in the NXdata group or a group above
  // it, or in their NXsample/NXenvironment children ("temperature", "time", the frames axis); nothing when
  // there is none of the frames' length.
  std::optional<std::vector<double>> FrameValues(const std::string& key) const;

  struct TImpl;

 private:
  explicit THdf5Frames(std::unique_ptr<TImpl> impl);
  std::unique_ptr<TImpl> Impl_;
};

// The HDF5 signature at the start of the file (or after a 512-, 1024- or 2048-byte user block).
bool SniffHdf5(const std::vector<uint8_t>& bytes);
// The format table's reader: frame options.Block of the file image, with a note naming the frame count.
TReadResult ReadHdf5Scan(const std::vector<uint8_t>& bytes, const TReadOptions& options);

}  // namespace oreval
