// The path services on a drive that is a disk image: the same answers and
// errors as on a directory drive, from the FAT engine instead of the host.
#include "pc/dos.h"
#include "pc/dos/fat/fat.h"
#include "pc/dos/internal.h"

namespace pc::dos::detail {

namespace {

// The directory the last component lies in, and that component.
fat::Path parentOf(const fat::Path& p) { return fat::Path(p.begin(), p.end() - (p.empty() ? 0 : 1)); }

}  // namespace

int imageMakeDirectory(const char* path) {
    ImagePath ip;
    if (int e = imagePath(path, 0, ip)) return e;
    // Empty components mean the drive's root, which always exists and so can't be made.
    if (ip.device != Device::none || ip.comps.empty()) return -kAccessDenied;
    return ip.volume->makeDirectory(ip.comps);
}

int imageRemoveDirectory(const char* path) {
    ImagePath ip;
    if (int e = imagePath(path, 0, ip)) return e;
    if (ip.comps.empty()) return -kAccessDenied;
    if (ip.device != Device::none) return -kPathNotFound;
    fat::Entry e;
    // A missing last component is reported as a missing path here, unlike in imageRename and
    // imageGetAttributes, which pass the lookup's error on.
    if (int err = ip.volume->lookup(ip.comps, e)) return err == -kFileNotFound ? -kPathNotFound : err;
    if (!(e.attribute & kDirectory)) return -kAccessDenied;
    // A plain comparison is enough because imageSetCurrentDirectory stores the components as
    // imagePath spelled them.
    if (driveCwd(ip.drive) == ip.comps) return -kRemoveCurrentDirectory;
    return ip.volume->removeDirectory(ip.comps);
}

int imageSetCurrentDirectory(const char* path) {
    ImagePath ip;
    if (int e = imagePath(path, 0, ip)) return e == -kFileNotFound ? -kPathNotFound : e;
    if (ip.device != Device::none) return -kPathNotFound;
    fat::Entry e;
    // Every lookup error, and a file where a directory is needed, ends as the same path error; the
    // current directory is left as it was.
    if (ip.volume->lookup(ip.comps, e) != 0 || !(e.attribute & kDirectory)) return -kPathNotFound;
    setDriveCwd(ip.drive, ip.comps);
    return 0;
}

int imageRemove(const char* path) {
    ImagePath ip;
    if (int e = imagePath(path, 0, ip)) return e;
    if (ip.device != Device::none || ip.comps.empty()) return -kAccessDenied;
    return ip.volume->remove(ip.comps);
}

int imageRename(const char* from, const char* to) {
    ImagePath a, b;
    if (int e = imagePath(from, 0, a)) return e;
    if (a.device != Device::none || a.comps.empty()) return -kAccessDenied;
    fat::Entry e;
    // The source is looked up before the target is parsed, so a missing source is reported even
    // when the target is bad too.
    if (int err = a.volume->lookup(a.comps, e)) return err;
    int drive;
    std::vector<std::string> comps;
    // The target's drive is found lexically first, since it may be a directory drive with no
    // volume: from drive 0 to drive 2 must end as kNotSameDevice before imagePath is asked.
    if (int err = lexicalPath(to, 0, drive, comps)) return err == -kFileNotFound ? -kAccessDenied : err;
    if (drive != a.drive) return -kNotSameDevice;
    if (int err = imagePath(to, 0, b)) return err == -kFileNotFound ? -kAccessDenied : err;
    if (b.device != Device::none || b.comps.empty()) return -kAccessDenied;
    return a.volume->rename(a.comps, b.comps);
}

int imageGetAttributes(const char* path) {
    ImagePath ip;
    if (int e = imagePath(path, 0, ip)) return e;
    if (ip.device != Device::none) return -kFileNotFound;
    fat::Entry e;
    if (int err = ip.volume->lookup(ip.comps, e)) return err;
    // Success is a non-negative mask and errors are negative, so both fit one int; other bits of
    // the entry are dropped.
    return e.attribute & (kReadOnly | kHidden | kSystem | kDirectory | kArchive);
}

int imageSetAttributes(const char* path, uint16_t attributes) {
    ImagePath ip;
    if (int e = imagePath(path, 0, ip)) return e;
    if (ip.device != Device::none) return -kFileNotFound;
    return ip.volume->setAttributes(ip.comps, attributes);
}

// Whatever error is returned, out is left empty: it is cleared first and filled only after the
// last check.
int imageList(const char* pattern, uint16_t attributes, std::vector<ImageEntry>& out) {
    out.clear();
    ImagePath ip;
    if (int e = imagePath(pattern, kWildLast, ip)) return e;
    if (ip.comps.empty() || ip.device != Device::none) return -kNoMoreFiles;
    const std::string& pat = ip.comps.back();
    // Only an exact kVolume asks for the label; combined with other bits it goes to the ordinary
    // listing below.
    if (attributes == kVolume) {
        std::string label;
        // The label is found only from the root: one component, as in \*.*, passes, while \SUB\*.*
        // has two and finds nothing.
        if (ip.comps.size() != 1 || ip.volume->volumeLabel(label) != 0) return -kNoMoreFiles;
        if (!fat::Volume::matches(pat, label)) return -kNoMoreFiles;
        out.push_back(ImageEntry{label, uint8_t(kVolume), 0, 0, 0});
        return 0;
    }
    std::vector<fat::Entry> found;
    // For \SUB\*.TXT this lists the directory {SUB} with the pattern *.TXT; a pattern in the root
    // gives an empty directory path.
    if (int e = ip.volume->list(parentOf(ip.comps), pat, attributes, found)) return e;
    for (fat::Entry& e : found) out.push_back(ImageEntry{std::move(e.name), e.attribute, e.time, e.date, e.size});
    return 0;
}

}  // namespace pc::dos::detail
