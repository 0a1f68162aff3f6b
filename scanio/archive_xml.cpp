// Zip members through libzip (opened on first use) from memory, XML through pugixml, and the shared finishing of a
// point list.
#include "scanio/archive_xml.h"

#include <dlfcn.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <type_traits>

#include "core/numtext.h"
#include "scanio/binary_reader.h"

namespace oreval {
namespace {

// libzip is opened on the first archive rather than linked: it brings libcrypto and three more libraries
// into every start of the program and the batch tool, which most runs never need.
struct TZipApi {
  // decltype takes each signature from zip.h without evaluating the operand, so calls stay
  // type-checked while no link-time reference to libzip arises.
  decltype(&zip_error_init) ErrorInit;
  decltype(&zip_error_fini) ErrorFini;
  decltype(&zip_source_buffer_create) SourceBufferCreate;
  decltype(&zip_source_free) SourceFree;
  decltype(&zip_open_from_source) OpenFromSource;
  decltype(&zip_discard) Discard;
  decltype(&zip_name_locate) NameLocate;
  decltype(&zip_fopen_index) FopenIndex;
  decltype(&zip_fread) Fread;
  decltype(&zip_fclose) Fclose;
  decltype(&zip_get_num_entries) GetNumEntries;
  decltype(&zip_get_name) GetName;
};

// On success the library handle is never closed, because the returned pointers lead into the
// loaded library.
std::optional<TZipApi> LoadZipApi() {
  void* library = nullptr;
  // RTLD_NOW resolves the library's own symbols at once, so an unusable copy fails here and the
  // next name is tried, instead of failing in a later call.
  for (const char* name : {"libzip.so.4", "libzip.so.5", "libzip.so"})
    if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!library) return std::nullopt;
  TZipApi api{};
  bool complete = true;
  // One missing symbol clears complete for good, so a partly bound table is never handed out. The
  // reference must be stripped from decltype(function) to name the pointer type that dlsym's
  // result is cast to.
  const auto bind = [&](auto& function, const char* symbol) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, symbol));
    complete = complete && function;
  };
  bind(api.ErrorInit, "zip_error_init");
  bind(api.ErrorFini, "zip_error_fini");
  bind(api.SourceBufferCreate, "zip_source_buffer_create");
  bind(api.SourceFree, "zip_source_free");
  bind(api.OpenFromSource, "zip_open_from_source");
  bind(api.Discard, "zip_discard");
  bind(api.NameLocate, "zip_name_locate");
  bind(api.FopenIndex, "zip_fopen_index");
  bind(api.Fread, "zip_fread");
  bind(api.Fclose, "zip_fclose");
  bind(api.GetNumEntries, "zip_get_num_entries");
  bind(api.GetName, "zip_get_name");
  if (!complete) return std::nullopt;
  return api;
}

// The library's functions, or nothing when it cannot be opened (then no archive reads).
const TZipApi* Zip() {
  // Initialised once, even with several threads; a failure is kept as well, so a library installed
  // later is found only after a restart.
  static const std::optional<TZipApi> api = LoadZipApi();
  return api ? &*api : nullptr;
}

// Discard closes the archive without writing anything back. An archive exists only if Zip()
// succeeded, and unique_ptr skips the deleter for null, so no check is needed here.
struct TZipCloser {
  void operator()(zip_t* archive) const { Zip()->Discard(archive); }
};
struct TZipFileCloser {
  void operator()(zip_file_t* file) const { Zip()->Fclose(file); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;

// The archive reads straight from bytes, which is neither copied nor freed (the 0 passed to
// SourceBufferCreate), so bytes must outlive the returned TZip.
TZip OpenZip(const std::vector<uint8_t>& bytes) {
  const TZipApi* zip = Zip();
  if (!zip || !LooksLikeZip(bytes)) return nullptr;
  zip_error_t error;
  zip->ErrorInit(&error);
  zip_source_t* source = zip->SourceBufferCreate(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    zip->ErrorFini(&error);
    return nullptr;
  }
  zip_t* archive = zip->OpenFromSource(source, ZIP_RDONLY, &error);
  // A successful open takes over the source; only after a failure does it still belong to this
  // function. Freeing it in both cases would release it twice.
  if (!archive) zip->SourceFree(source);
  zip->ErrorFini(&error);
  return TZip(archive);
}

}  // namespace

bool LooksLikeZip(const std::vector<uint8_t>& bytes) {
  // The signature is that of a member's local header. An archive without members starts with the
  // end record "PK\5\6" instead and is turned away.
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4;
}

std::optional<std::string> ReadZipMember(const std::vector<uint8_t>& bytes, const std::string& name,
                                         std::size_t limit) {
  TZip archive = OpenZip(bytes);
  if (!archive) return std::nullopt;
  const zip_int64_t index = Zip()->NameLocate(archive.get(), name.c_str(), 0);
  if (index < 0) return std::nullopt;
  // Declared after archive, so it is destroyed first and the member closes before its archive.
  std::unique_ptr<zip_file_t, TZipFileCloser> file(
      Zip()->FopenIndex(archive.get(), static_cast<zip_uint64_t>(index), 0));
  if (!file) return std::nullopt;
  // The declared size may lie: read in chunks and stop one byte past the limit.
  std::string text;
  char chunk[65536];
  for (;;) {
    const zip_int64_t got = Zip()->Fread(file.get(), chunk, sizeof chunk);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
    // Tested after the append: a member of exactly limit bytes passes, and text exceeds limit by
    // at most one chunk before the refusal. With the default limit, 1024 full chunks fit and any
    // further byte refuses.
    if (text.size() > limit) return std::nullopt;
  }
  return text;
}

std::vector<std::string> ZipMemberNames(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> names;
  TZip archive = OpenZip(bytes);
  if (!archive) return names;
  const zip_int64_t count = Zip()->GetNumEntries(archive.get(), 0);
  // Members whose name cannot be read are skipped, so a position in the result need not equal the
  // archive index.
  for (zip_int64_t i = 0; i < count; ++i)
    if (const char* name = Zip()->GetName(archive.get(), static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
  return names;
}

// load_buffer works on its own copy, so text may go away while doc is in use.
bool ParseXml(pugi::xml_document& doc, std::string_view text) {
  // pugixml reads no DTD and expands no entities beyond the five predefined ones, so an entity bomb
  // stays a few bytes.
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
  return static_cast<bool>(result) && doc.document_element();
}

// The view points into the document's memory and is valid only while the document lives. "a:scan"
// gives "scan"; a name without a colon comes back whole.
std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only. The empty node returned on a miss can be passed on to further
// look-ups, which then find nothing too.
pugi::xml_node ChildNamed(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && LocalName(child) == name) return child;
  return {};
}

// find_node searches depth first in document order and does not test the starting node itself.
pugi::xml_node DescendantNamed(const pugi::xml_node& node, std::string_view name) {
  return node.find_node(
      [name](const pugi::xml_node& n) { return n.type() == pugi::node_element && LocalName(n) == name; });
}

std::vector<pugi::xml_node> ChildrenNamed(const pugi::xml_node& node, std::string_view name) {
  std::vector<pugi::xml_node> nodes;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && LocalName(child) == name) nodes.push_back(child);
  return nodes;
}

std::optional<double> ParseNumber(std::string_view token) {
  while (!token.empty() &&
         (token.front() == ' ' || token.front() == '\t' || token.front() == '\r' || token.front() == '\n'))
    token.remove_prefix(1);
  while (!token.empty() &&
         (token.back() == ' ' || token.back() == '\t' || token.back() == '\r' || token.back() == '\n'))
    token.remove_suffix(1);
  // The length cap bounds the copy below, which is needed because strtod wants a terminated string
  // and a view has no terminator.
  if (token.empty() || token.size() > 64) return std::nullopt;
  const std::string text(token);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod must consume the whole token, so "12.5abc" fails; "1e999" overflows to infinity and
  // fails the finite test.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  // strtod also takes hexadecimal numbers and "inf"/"nan"; scan files hold only decimals.
  if (text.find_first_of("xXiInN") != std::string::npos) return std::nullopt;
  return value;
}

std::optional<double> NumberOf(const pugi::xml_node& node) {
  if (!node) return std::nullopt;
  return ParseNumber(node.text().get());
}

std::optional<double> NumberOfAttribute(const pugi::xml_node& node, const char* attribute) {
  if (!node) return std::nullopt;
  const pugi::xml_attribute a = node.attribute(attribute);
  if (!a) return std::nullopt;
  return ParseNumber(a.value());
}

// All or nothing: "10 2x 30" yields no list at all. Empty or blank text yields an empty list
// rather than nothing, so callers must check the size themselves.
std::optional<std::vector<double>> NumberList(std::string_view text) {
  std::vector<double> values;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    // After trailing whitespace i and j both stand at the end, and no token is left to parse.
    if (j > i) {
      const auto value = ParseNumber(text.substr(i, j - i));
      if (!value) return std::nullopt;
      values.push_back(*value);
    }
    i = j;
  }
  return values;
}

// A value that is absent or out of range leaves the scan's field as it was. The ratio must also
// not exceed 1.
void SetWavelengths(TScanData& scan, std::optional<double> alpha1, std::optional<double> alpha2,
                    std::optional<double> ratio) {
  const auto usable = [](std::optional<double> v) { return v && *v > 0 && *v < 100; };
  if (usable(alpha1)) scan.Lambda1 = static_cast<float>(*alpha1);
  if (usable(alpha2)) scan.Lambda2 = static_cast<float>(*alpha2);
  if (usable(ratio) && *ratio <= 1) scan.Lambda2Lambda1 = static_cast<float>(*ratio);
  // Without a usable alpha1 the mean stays unchanged, even if alpha2 was set.
  if (usable(alpha1) && usable(alpha2))
    scan.LambdaMean = MeanWavelength(*alpha1, *alpha2);
  else if (usable(alpha1))
    scan.LambdaMean = static_cast<float>(*alpha1);
}

bool FinishScan(TScanData& scan) {
  // The cut comes first, so that the finite check, the last angle and the step describe the points
  // kept.
  if (scan.Count() > kMaxScanPoints) {
    scan.Angles.resize(kMaxScanPoints);
    scan.Intensities.resize(kMaxScanPoints);
    scan.Notes.push_back(CutNote(kMaxScanPoints));
  }
  if (scan.Count() == 0) return false;
  for (int i = 0; i < scan.Count(); ++i)
    if (!std::isfinite(scan.Angles[i]) || !std::isfinite(scan.Intensities[i])) return false;
  scan.FirstAngle = scan.Angles.front();
  scan.LastAngle = scan.Angles.back();
  // The average spacing: 5 points from 10 to 12 give 2 / 4 = 0.5. A single point gets 0 and avoids
  // the division by zero.
  scan.Step = scan.Count() > 1 ? (scan.LastAngle - scan.FirstAngle) / static_cast<float>(scan.Count() - 1) : 0.0f;
  return true;
}

// loaded counts from 0 and the note from 1: loaded 2 reads "number 3".
void NoteBlocks(TScanData& scan, int blocks, const char* what, int loaded) {
  scan.Blocks = blocks;
  if (blocks <= 1) return;
  if (loaded == 0)
    scan.Notes.push_back(CFormat("The file holds %d %s: the first was loaded.", blocks, what));
  else
    scan.Notes.push_back(CFormat("The file holds %d %s: number %d was loaded.", blocks, what, loaded + 1));
}

TReadResult RefuseBlock(int blocks, const char* what, int wanted) {
  return TReadResult::Refused(CFormat("The file holds %d %s: there is no number %d.", blocks, what, wanted + 1));
}

TReadResult RefuseDamaged(const char* what, const char* reason) {
  return TReadResult::Refused(DamagedScanText(what, reason));
}

// An empty result means go on. Asking this first tells a missing library apart from a damaged
// archive, since ReadZipMember returns nothing for both.
std::optional<TReadResult> RefuseWithoutZip(const char* what) {
  if (Zip()) return std::nullopt;
  return TReadResult::Refused(std::string(what) +
                              " is a zip archive, and the zip library (libzip, Debian package libzip4) cannot be "
                              "opened here.\nInstall it, please!");
}

}  // namespace oreval
