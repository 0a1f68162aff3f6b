// HDF5/NeXus 1D data through libhdf5, opened on first use. Follows the NeXus layout the azimuthal integration
// tools write: an NXdata group (NX_class attribute) whose "signal" attribute names a frames × points dataset
// (or one of points) and whose "axes" attribute ends with the 2θ axis (a name such as 2th_deg, tth or
// two_theta; _rad or units "rad" in radians). Tried on files written by h5py; older "signal"/"axes"
// attributes on the dataset itself are read too. External links are not followed.
#include "scanio/hdf5_reader.h"

#include <dlfcn.h>
#include <hdf5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <type_traits>

#include "core/numtext.h"
#include "scanio/archive_xml.h"
#include "scanio/binary_reader.h"

namespace oreval {
namespace {

// libhdf5 is opened on the first HDF5 file: linked, it would load with every start of the program.
struct THdf5Api {
  decltype(&H5open) Open;
  decltype(&H5Eset_auto2) ErrorSetAuto;
  decltype(&H5Fopen) FileOpen;
  decltype(&H5Fclose) FileClose;
  decltype(&H5Pcreate) PropCreate;
  decltype(&H5Pset_fapl_core) PropSetCore;
  decltype(&H5Pset_file_image) PropSetImage;
  decltype(&H5Pclose) PropClose;
  decltype(&H5Gopen2) GroupOpen;
  decltype(&H5Gclose) GroupClose;
  decltype(&H5Literate) LinkIterate;
  decltype(&H5Aexists) AttrExists;
  decltype(&H5Aopen) AttrOpen;
  decltype(&H5Aclose) AttrClose;
  decltype(&H5Aget_type) AttrType;
  decltype(&H5Aget_space) AttrSpace;
  decltype(&H5Aread) AttrRead;
  decltype(&H5Tget_class) TypeClass;
  decltype(&H5Tis_variable_str) TypeIsVariableString;
  decltype(&H5Tget_size) TypeSize;
  decltype(&H5Tget_native_type) TypeNative;
  decltype(&H5Tclose) TypeClose;
  decltype(&H5Dopen2) DataOpen;
  decltype(&H5Dclose) DataClose;
  decltype(&H5Dget_space) DataSpace;
  decltype(&H5Dget_type) DataType;
  decltype(&H5Dread) DataRead;
  decltype(&H5Sget_simple_extent_ndims) SpaceRank;
  decltype(&H5Sget_simple_extent_dims) SpaceDims;
  decltype(&H5Sget_simple_extent_npoints) SpacePoints;
  decltype(&H5Sselect_hyperslab) SpaceSelect;
  decltype(&H5Screate_simple) SpaceCreate;
  decltype(&H5Sclose) SpaceClose;
  decltype(&H5free_memory) FreeMemory;
  hid_t* NativeDouble;
  hid_t* FileAccessClass;
};

std::optional<THdf5Api> LoadHdf5Api() {
  void* library = nullptr;
  for (const char* name : {"libhdf5_serial.so.103", "libhdf5.so.103", "libhdf5_serial.so", "libhdf5.so"})
    if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!library) return std::nullopt;
  THdf5Api api{};
  bool complete = true;
  const auto bind = [&](auto& function, const char* symbol) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, symbol));
    complete = complete && function;
  };
  bind(api.Open, "H5open");
  bind(api.ErrorSetAuto, "H5Eset_auto2");
  bind(api.FileOpen, "H5Fopen");
  bind(api.FileClose, "H5Fclose");
  bind(api.PropCreate, "H5Pcreate");
  bind(api.PropSetCore, "H5Pset_fapl_core");
  bind(api.PropSetImage, "H5Pset_file_image");
  bind(api.PropClose, "H5Pclose");
  bind(api.GroupOpen, "H5Gopen2");
  bind(api.GroupClose, "H5Gclose");
  bind(api.LinkIterate, "H5Literate");
  bind(api.AttrExists, "H5Aexists");
  bind(api.AttrOpen, "H5Aopen");
  bind(api.AttrClose, "H5Aclose");
  bind(api.AttrType, "H5Aget_type");
  bind(api.AttrSpace, "H5Aget_space");
  bind(api.AttrRead, "H5Aread");
  bind(api.TypeClass, "H5Tget_class");
  bind(api.TypeIsVariableString, "H5Tis_variable_str");
  bind(api.TypeSize, "H5Tget_size");
  bind(api.TypeNative, "H5Tget_native_type");
  bind(api.TypeClose, "H5Tclose");
  bind(api.DataOpen, "H5Dopen2");
  bind(api.DataClose, "H5Dclose");
  bind(api.DataSpace, "H5Dget_space");
  bind(api.DataType, "H5Dget_type");
  bind(api.DataRead, "H5Dread");
  bind(api.SpaceRank, "H5Sget_simple_extent_ndims");
  bind(api.SpaceDims, "H5Sget_simple_extent_dims");
  bind(api.SpacePoints, "H5Sget_simple_extent_npoints");
  bind(api.SpaceSelect, "H5Sselect_hyperslab");
  bind(api.SpaceCreate, "H5Screate_simple");
  bind(api.SpaceClose, "H5Sclose");
  bind(api.FreeMemory, "H5free_memory");
  bind(api.NativeDouble, "H5T_NATIVE_DOUBLE_g");
  bind(api.FileAccessClass, "H5P_CLS_FILE_ACCESS_ID_g");
  if (!complete || api.Open() < 0) return std::nullopt;
  // The library's own error printing would spill every refused probe onto stderr.
  api.ErrorSetAuto(H5E_DEFAULT, nullptr, nullptr);
  return api;
}

const THdf5Api* Hdf5() {
  static const std::optional<THdf5Api> api = LoadHdf5Api();
  return api ? &*api : nullptr;
}

// Reads of the library are serialised: the program's threads share one library state.
std::mutex& Hdf5Lock() {
  static std::mutex lock;
  return lock;
}

// One identifier and the call that releases it.
class THandle {
 public:
  using TClose = herr_t (*)(hid_t);
  THandle() = default;
  THandle(hid_t id, TClose close) : Id_(id), Close_(close) {}
  THandle(THandle&& other) noexcept : Id_(other.Id_), Close_(other.Close_) { other.Id_ = -1; }
  THandle& operator=(THandle&& other) noexcept {
    std::swap(Id_, other.Id_);
    std::swap(Close_, other.Close_);
    return *this;
  }
  ~THandle() {
    if (Id_ >= 0 && Close_) Close_(Id_);
  }
  hid_t Get() const { return Id_; }
  explicit operator bool() const { return Id_ >= 0; }

 private:
  hid_t Id_ = -1;
  TClose Close_ = nullptr;
};

constexpr int kMaxDepth = 8;              // groups below the root searched for NXdata
constexpr unsigned kReadOnly = 0x0000u;   // H5F_ACC_RDONLY, whose macro would call the linked library
constexpr int kMaxGroups = 4096;          // groups opened in that search
constexpr std::size_t kMaxLinks = 65536;  // links listed per group
constexpr hssize_t kMaxStrings = 64;      // entries of a string attribute
constexpr std::size_t kMaxStringSize = 4096;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The strings of an attribute (one for a scalar); nothing when absent or not text.
std::optional<std::vector<std::string>> ReadStrings(hid_t object, const char* name) {
  const THdf5Api& h = *Hdf5();
  if (h.AttrExists(object, name) <= 0) return std::nullopt;
  const THandle attr(h.AttrOpen(object, name, H5P_DEFAULT), h.AttrClose);
  if (!attr) return std::nullopt;
  const THandle type(h.AttrType(attr.Get()), h.TypeClose);
  const THandle space(h.AttrSpace(attr.Get()), h.SpaceClose);
  if (!type || !space || h.TypeClass(type.Get()) != H5T_STRING) return std::nullopt;
  const hssize_t count = h.SpacePoints(space.Get());
  if (count < 1 || count > kMaxStrings) return std::nullopt;
  const THandle memory(h.TypeNative(type.Get(), H5T_DIR_DEFAULT), h.TypeClose);
  if (!memory) return std::nullopt;
  std::vector<std::string> out;
  const auto n = static_cast<std::size_t>(count);
  const htri_t variable = h.TypeIsVariableString(type.Get());
  if (variable < 0) return std::nullopt;
  if (variable > 0) {
    std::vector<char*> pointers(n, nullptr);
    const bool ok = h.AttrRead(attr.Get(), memory.Get(), pointers.data()) >= 0;
    for (char* p : pointers) {
      if (ok && p) out.emplace_back(p, strnlen(p, kMaxStringSize));
      if (p) h.FreeMemory(p);
    }
    if (!ok) return std::nullopt;
  } else {
    const std::size_t size = h.TypeSize(memory.Get());
    if (size == 0 || size > kMaxStringSize) return std::nullopt;
    std::vector<char> buffer(n * size, '\0');
    if (h.AttrRead(attr.Get(), memory.Get(), buffer.data()) < 0) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
      const char* p = buffer.data() + i * size;
      out.emplace_back(p, strnlen(p, size));
    }
  }
  return out;
}

std::string ReadString(hid_t object, const char* name) {
  const auto strings = ReadStrings(object, name);
  return strings && !strings->empty() ? strings->front() : std::string();
}

// The names of a group's links inside the file, in name order.
std::vector<std::string> LinkNames(hid_t group) {
  std::vector<std::string> names;
  hsize_t index = 0;
  const auto collect = [](hid_t, const char* name, const H5L_info_t* info, void* data) -> herr_t {
    auto& list = *static_cast<std::vector<std::string>*>(data);
    if (info && info->type == H5L_TYPE_EXTERNAL) return 0;
    list.emplace_back(name);
    return list.size() >= kMaxLinks ? 1 : 0;
  };
  Hdf5()->LinkIterate(group, H5_INDEX_NAME, H5_ITER_INC, &index, collect, &names);
  return names;
}

THandle OpenGroup(hid_t parent, const std::string& name) {
  return THandle(Hdf5()->GroupOpen(parent, name.c_str(), H5P_DEFAULT), Hdf5()->GroupClose);
}
THandle OpenDataset(hid_t parent, const std::string& name) {
  return THandle(Hdf5()->DataOpen(parent, name.c_str(), H5P_DEFAULT), Hdf5()->DataClose);
}

// A dataset's dimensions; empty when it has none that can be read.
std::vector<hsize_t> Dimensions(hid_t dataset) {
  const THdf5Api& h = *Hdf5();
  const THandle space(h.DataSpace(dataset), h.SpaceClose);
  if (!space) return {};
  const int rank = h.SpaceRank(space.Get());
  if (rank < 1 || rank > 8) return {};
  std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
  if (h.SpaceDims(space.Get(), dims.data(), nullptr) < 0) return {};
  return dims;
}

bool IsNumeric(hid_t dataset) {
  const THandle type(Hdf5()->DataType(dataset), Hdf5()->TypeClose);
  if (!type) return false;
  const H5T_class_t c = Hdf5()->TypeClass(type.Get());
  return c == H5T_INTEGER || c == H5T_FLOAT;
}

// count values of a one-dimensional dataset from its start, as doubles.
std::optional<std::vector<double>> ReadVector(hid_t dataset, hsize_t count) {
  const THdf5Api& h = *Hdf5();
  const THandle file(h.DataSpace(dataset), h.SpaceClose);
  const hsize_t start = 0;
  const THandle memory(h.SpaceCreate(1, &count, nullptr), h.SpaceClose);
  if (!file || !memory || h.SpaceSelect(file.Get(), H5S_SELECT_SET, &start, nullptr, &count, nullptr) < 0)
    return std::nullopt;
  std::vector<double> values(static_cast<std::size_t>(count));
  if (h.DataRead(dataset, *h.NativeDouble, memory.Get(), file.Get(), H5P_DEFAULT, values.data()) < 0)
    return std::nullopt;
  return values;
}

bool NamesTwoTheta(const std::string& axis) {
  const std::string a = Lower(axis);
  for (const char* mark : {"2th", "tth", "2theta", "two_theta", "twotheta"})
    if (a.find(mark) != std::string::npos) return true;
  return false;
}

// "a:b" (older NeXus) or separate strings: the axis names of a signal.
std::vector<std::string> AxisNames(const std::vector<std::string>& attribute) {
  std::vector<std::string> names;
  for (const std::string& entry : attribute) {
    std::size_t from = 0;
    for (std::size_t colon; (colon = entry.find(':', from)) != std::string::npos; from = colon + 1)
      names.push_back(entry.substr(from, colon - from));
    names.push_back(entry.substr(from));
  }
  return names;
}

}  // namespace

struct THdf5Frames::TImpl {
  THandle File;
  THandle Signal;
  std::vector<std::string> GroupPath;  // of the NXdata group, from the root
  std::vector<float> Axis;             // degrees 2θ, the points kept (at most kMaxScanPoints)
  hsize_t FrameCount = 1, PointCount = 0;
  bool Stacked = false;  // frames × points, not points alone
  int Cut = 0;           // points beyond the capacity, left unread

  // Takes the group as the data when it is an NXdata group with a usable signal; else the reason, if any.
  bool TryGroup(hid_t group, std::string& reason);
  void Search(hid_t group, std::vector<std::string>& path, int depth, int& opened, std::string& reason);
};

bool THdf5Frames::TImpl::TryGroup(hid_t group, std::string& reason) {
  if (ReadString(group, "NX_class") != "NXdata") return false;
  std::string signalName = ReadString(group, "signal");
  if (signalName.empty())
    for (const char* fallback : {"data", "I", "intensity"})
      if (OpenDataset(group, fallback)) {
        signalName = fallback;
        break;
      }
  THandle signal = signalName.empty() ? THandle() : OpenDataset(group, signalName);
  if (!signal || !IsNumeric(signal.Get())) {
    reason = "its NXdata group names no numeric signal";
    return false;
  }
  const std::vector<hsize_t> dims = Dimensions(signal.Get());
  if (dims.empty() || dims.size() > 2 || dims.back() == 0 || (dims.size() == 2 && dims.front() == 0)) {
    reason = "its signal is not a list of frames of points";
    return false;
  }
  auto axes = ReadStrings(group, "axes");
  if (!axes) axes = ReadStrings(signal.Get(), "axes");
  std::string axisName;
  if (axes && !AxisNames(*axes).empty()) axisName = AxisNames(*axes).back();
  if (axisName.empty() || axisName == ".")
    for (const std::string& name : LinkNames(group))
      if (NamesTwoTheta(name)) axisName = name;
  if (!NamesTwoTheta(axisName)) {
    reason = axisName.empty() ? "its NXdata group has no 2θ axis"
                              : "its NXdata axis is " + axisName + ", not 2θ; integrate the frames in 2θ";
    return false;
  }
  const THandle axis = OpenDataset(group, axisName);
  const std::vector<hsize_t> axisDims = axis ? Dimensions(axis.Get()) : std::vector<hsize_t>{};
  if (!axis || !IsNumeric(axis.Get()) || axisDims.size() != 1 || axisDims[0] != dims.back()) {
    reason = "its 2θ axis " + axisName + " does not match the signal's points";
    return false;
  }
  PointCount = dims.back();
  const hsize_t kept = std::min<hsize_t>(PointCount, static_cast<hsize_t>(kMaxScanPoints));
  const auto values = ReadVector(axis.Get(), kept);
  if (!values) {
    reason = "its 2θ axis cannot be read";
    return false;
  }
  const bool radians = Lower(axisName).find("rad") != std::string::npos || ReadString(axis.Get(), "units") == "rad";
  Axis.clear();
  for (double v : *values) Axis.push_back(static_cast<float>(radians ? v * 180.0 / std::numbers::pi : v));
  Cut = PointCount > kept ? static_cast<int>(kept) : 0;
  Stacked = dims.size() == 2;
  FrameCount = Stacked ? dims.front() : 1;
  if (FrameCount > static_cast<hsize_t>(1) << 30) {
    reason = "it holds more frames than can be counted";
    return false;
  }
  Signal = std::move(signal);
  return true;
}

void THdf5Frames::TImpl::Search(hid_t group, std::vector<std::string>& path, int depth, int& opened,
                                std::string& reason) {
  if (TryGroup(group, reason)) {
    GroupPath = path;
    return;
  }
  if (depth >= kMaxDepth) return;
  for (const std::string& name : LinkNames(group)) {
    if (Signal || ++opened > kMaxGroups) return;
    const THandle child = OpenGroup(group, name);
    if (!child) continue;
    path.push_back(name);
    Search(child.Get(), path, depth + 1, opened, reason);
    path.pop_back();
  }
}

THdf5Frames::THdf5Frames(std::unique_ptr<TImpl> impl) : Impl_(std::move(impl)) {}

THdf5Frames::~THdf5Frames() {
  const std::lock_guard<std::mutex> guard(Hdf5Lock());
  Impl_.reset();
}

namespace {

constexpr const char* kNoLibraryText =
    " is an HDF5 file, and the HDF5 library (libhdf5, Debian package libhdf5-103-1) cannot be opened here.\n"
    "Install it, please!";

std::unique_ptr<THdf5Frames::TImpl> FindData(THandle file, std::string& error) {
  auto impl = std::make_unique<THdf5Frames::TImpl>();
  impl->File = std::move(file);
  if (!impl->File) {
    error = DamagedScanText(kHdf5What, "the HDF5 library cannot open it");
    return nullptr;
  }
  const THandle root = OpenGroup(impl->File.Get(), "/");
  std::string reason;
  std::vector<std::string> path;
  int opened = 0;
  if (root) impl->Search(root.Get(), path, 0, opened, reason);
  if (!impl->Signal) {
    error = std::string(kHdf5What) +
            " holds no integrated 1D frames: " + (reason.empty() ? "it has no NXdata group" : reason) + ".";
    return nullptr;
  }
  return impl;
}

}  // namespace

std::unique_ptr<THdf5Frames> THdf5Frames::OpenFile(const std::string& path, std::string& error) {
  const THdf5Api* h = Hdf5();
  if (!h) {
    error = std::string(kHdf5What) + kNoLibraryText;
    return nullptr;
  }
  const std::lock_guard<std::mutex> guard(Hdf5Lock());
  auto impl = FindData(THandle(h->FileOpen(path.c_str(), kReadOnly, H5P_DEFAULT), h->FileClose), error);
  if (!impl) return nullptr;
  return std::unique_ptr<THdf5Frames>(new THdf5Frames(std::move(impl)));
}

std::unique_ptr<THdf5Frames> THdf5Frames::OpenImage(const std::vector<uint8_t>& bytes, std::string& error) {
  const THdf5Api* h = Hdf5();
  if (!h) {
    error = std::string(kHdf5What) + kNoLibraryText;
    return nullptr;
  }
  const std::lock_guard<std::mutex> guard(Hdf5Lock());
  // The core driver reads the image in memory; the library copies it.
  const THandle access(h->PropCreate(*h->FileAccessClass), h->PropClose);
  if (!access || h->PropSetCore(access.Get(), 1 << 20, false) < 0 ||
      h->PropSetImage(access.Get(), const_cast<uint8_t*>(bytes.data()), bytes.size()) < 0) {
    error = DamagedScanText(kHdf5What, "the HDF5 library cannot take it");
    return nullptr;
  }
  auto impl = FindData(THandle(h->FileOpen("image.h5", kReadOnly, access.Get()), h->FileClose), error);
  if (!impl) return nullptr;
  return std::unique_ptr<THdf5Frames>(new THdf5Frames(std::move(impl)));
}

int THdf5Frames::Frames() const { return static_cast<int>(Impl_->FrameCount); }
int THdf5Frames::Points() const { return static_cast<int>(Impl_->Axis.size()); }

TReadResult THdf5Frames::ReadFrame(int frame) const {
  if (frame < 0 || static_cast<hsize_t>(frame) >= Impl_->FrameCount) return RefuseBlock(Frames(), "frames", frame);
  const THdf5Api& h = *Hdf5();
  const std::lock_guard<std::mutex> guard(Hdf5Lock());
  hsize_t count[2] = {1, Impl_->Axis.size()};
  const hsize_t start[2] = {static_cast<hsize_t>(frame), 0};
  const THandle file(h.DataSpace(Impl_->Signal.Get()), h.SpaceClose);
  const THandle memory(h.SpaceCreate(1, &count[1], nullptr), h.SpaceClose);
  const hsize_t* from = Impl_->Stacked ? start : start + 1;
  const hsize_t* size = Impl_->Stacked ? count : count + 1;
  std::vector<double> values(Impl_->Axis.size());
  if (!file || !memory || h.SpaceSelect(file.Get(), H5S_SELECT_SET, from, nullptr, size, nullptr) < 0 ||
      h.DataRead(Impl_->Signal.Get(), *h.NativeDouble, memory.Get(), file.Get(), H5P_DEFAULT, values.data()) < 0)
    return TReadResult::Refused(DamagedScanText(kHdf5What, CFormat("frame %d cannot be read", frame + 1).c_str()));
  TScanData scan;
  for (std::size_t i = 0; i < values.size(); ++i) scan.Add(Impl_->Axis[i], static_cast<float>(values[i]));
  if (Impl_->Cut) scan.Notes.push_back(CutNote(Impl_->Cut));
  if (!FinishScan(scan))
    return TReadResult::Refused(
        DamagedScanText(kHdf5What, CFormat("frame %d holds values that are no numbers", frame + 1).c_str()));
  scan.Blocks = Frames();
  return TReadResult::Accepted(std::move(scan));
}

std::optional<std::vector<double>> THdf5Frames::FrameValues(const std::string& key) const {
  const std::lock_guard<std::mutex> guard(Hdf5Lock());
  const std::string wanted = Lower(key);
  // The NXdata group first, then each group above it, each with its sample and environment groups.
  for (std::size_t depth = Impl_->GroupPath.size() + 1; depth-- > 0;) {
    std::string path = "/";
    for (std::size_t i = 0; i < depth; ++i) path += Impl_->GroupPath[i] + "/";
    const THandle group = OpenGroup(Impl_->File.Get(), path);
    if (!group) continue;
    std::vector<std::string> places = {"."};
    for (const std::string& name : LinkNames(group.Get())) {
      const THandle child = OpenGroup(group.Get(), name);
      const std::string nxClass = child ? ReadString(child.Get(), "NX_class") : std::string();
      if (nxClass == "NXsample" || nxClass == "NXenvironment") places.push_back(name);
    }
    for (const std::string& place : places) {
      const THandle holder = OpenGroup(group.Get(), place);
      if (!holder) continue;
      for (const std::string& name : LinkNames(holder.Get())) {
        if (Lower(name) != wanted) continue;
        const THandle data = OpenDataset(holder.Get(), name);
        if (!data || !IsNumeric(data.Get())) continue;
        const std::vector<hsize_t> dims = Dimensions(data.Get());
        if (dims.size() != 1 || dims[0] != Impl_->FrameCount) continue;
        if (auto values = ReadVector(data.Get(), dims[0])) return values;
      }
    }
  }
  return std::nullopt;
}

bool SniffHdf5(const std::vector<uint8_t>& bytes) {
  static constexpr uint8_t kSignature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
  for (std::size_t at : {0, 512, 1024, 2048})
    if (bytes.size() >= at + 8 && std::equal(kSignature, kSignature + 8, bytes.begin() + static_cast<long>(at)))
      return true;
  return false;
}

TReadResult ReadHdf5Scan(const std::vector<uint8_t>& bytes, const TReadOptions& options) {
  if (!SniffHdf5(bytes)) return TReadResult::Refused(DamagedScanText(kHdf5What, "it has no HDF5 signature"));
  std::string error;
  const auto frames = THdf5Frames::OpenImage(bytes, error);
  if (!frames) return TReadResult::Refused(error);
  TReadResult result = frames->ReadFrame(options.Block);
  if (result.Scan) NoteBlocks(*result.Scan, frames->Frames(), "frames", options.Block);
  return result;
}

}  // namespace oreval
