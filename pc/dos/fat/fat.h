// A DOS drive on a disk image: a FAT12, FAT16 or FAT32 file system in a raw
// image file or in a partition of an image with an MBR partition table.
//
// Names are DOS's 8.3 short names; long-name entries already on the image
// are left as they are (their files are reached by their short names) and
// go with their file when it is deleted or renamed.
//
// What reaches the image, and in what order, is chosen so that a program
// killed at any moment leaves at most lost clusters, or a file of its old or
// its new length: a cluster is linked into the FAT before any directory
// entry points at it, a directory entry lets go of clusters before they are
// freed, and the FAT copies are written together. The entry of a file being
// written (its size, first cluster, time) reaches the image when the file is
// closed or flushed; until then the image shows the file as it was.
//
// Every call that can fail returns a negative DOS error code (pc::dos::Error).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc::dos::fat {

enum class Kind : uint8_t { fat12, fat16, fat32 };

struct Geometry {
    Kind kind = Kind::fat12;
    uint64_t offset = 0;  // of the file system in the image, bytes
    uint32_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t reservedSectors = 0;
    uint32_t fats = 0;
    uint32_t rootEntries = 0;  // FAT12/16: entries of the fixed root directory
    uint32_t totalSectors = 0;
    uint32_t fatSectors = 0;  // of one FAT copy
    uint32_t rootCluster = 0;  // FAT32
    uint32_t clusters = 0;     // data clusters, numbered 2 .. clusters + 1
    uint32_t fsInfoSector = 0; // FAT32, 0 when there is none
    uint8_t media = 0;
    uint32_t clusterBytes() const { return bytesPerSector * sectorsPerCluster; }
};

// A directory entry as find first shows it.
struct Entry {
    std::string name;  // "NAME.EXT", "NAME" without an extension, "." and ".."
    uint8_t attribute = 0;
    uint16_t time = 0, date = 0;
    uint32_t size = 0;
};

struct Space {
    uint32_t freeClusters = 0, totalClusters = 0, sectorsPerCluster = 0, bytesPerSector = 0;
};

// A path from the root of the drive: its components, with no "." or "..".
using Path = std::vector<std::string>;

// Parses an image drive's host text: "FILE" or "FILE@N" (partition N of
// the image's partition table). False when the @ part is no number 1-4.
bool splitImageSpec(const std::string& spec, std::string& file, int& partition);

class Volume {
public:
    // Opens and checks the image: partition 0 takes a raw file system or the
    // first FAT partition of a partition table, 1-4 that entry of the table.
    // The image is locked while it is open: a second open, from this program
    // or another, is refused. Null with why set (naming the reason) when the
    // image cannot be used.
    static std::unique_ptr<Volume> mount(const std::string& image, int partition, std::string& why);
    ~Volume();  // flushes and unlocks
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    const Geometry& geometry() const { return g_; }
    bool readOnly() const { return readOnly_; }
    // The time stamps new and written entries get, as DOS packs them; the
    // local time by default.
    void setClock(std::function<void(uint16_t& time, uint16_t& date)> clock) { clock_ = std::move(clock); }
    // Called before each write to the image (offset and length): lets a
    // test stop the program between any two writes.
    void setWriteObserver(std::function<void(uint64_t, size_t)> f) { observer_ = std::move(f); }

    // ---- Directories -------------------------------------------------------------------
    // What the path names (the root is a directory with an empty name).
    int lookup(const Path& path, Entry& out);
    // The entries of directory dir that match pattern (DOS wildcards) and
    // whose hidden, system and directory bits are all in attributes, in
    // directory order; no volume label and no long-name entries.
    int list(const Path& dir, const std::string& pattern, uint16_t attributes, std::vector<Entry>& out);
    int volumeLabel(std::string& label);  // -kNoMoreFiles when the disk has none
    int makeDirectory(const Path& path);
    int removeDirectory(const Path& path);
    int remove(const Path& path);
    // Within the drive, also into another directory; never onto an existing name.
    int rename(const Path& from, const Path& to);
    int setAttributes(const Path& path, uint16_t attributes);  // files only
    Space space() const;

    // ---- Files -------------------------------------------------------------------------
    // An open file is a number >= 0 shared by every open of the same entry
    // (each open counted, each close ends one). Positions are bytes.
    int open(const Path& path, bool forWriting);
    int create(const Path& path, uint16_t attributes);  // truncates an existing file
    uint32_t size(int file) const;
    long read(int file, uint32_t pos, void* buffer, uint32_t count);
    // Comes back short when the disk is full; a gap before pos reads as zeros.
    long write(int file, uint32_t pos, const void* buffer, uint32_t count);
    int truncate(int file, uint32_t size);  // also lengthens, with zeros
    int getTime(int file, uint16_t& time, uint16_t& date) const;
    int setTime(int file, uint16_t time, uint16_t date);
    int flush(int file);  // its entry and the FAT onto the image
    int close(int file);

    int flush();  // everything pending onto the image, and the image to disk

    // The 11-byte directory form of an 8.3 name: upper case, each part cut
    // to its length as DOS does; wild lets * and ? through (a * fills its
    // part with ?). False for a name DOS cannot store.
    static bool shortName(const std::string& name, bool wild, uint8_t out[11]);
    // The same as DOS shows it ("README.TXT"); false as shortName.
    static bool dosName(const std::string& name, bool wild, std::string& out);
    // Whether an 8.3 name matches a pattern (DOS wildcards).
    static bool matches(const std::string& pattern, const std::string& name);
    // Which entry an open file is, for as long as it stays where it is.
    uint64_t fileId(int file) const;

private:
    struct Dir;
    struct Found;
    struct OpenFile;

    Volume() = default;
    int load(const std::string& image, int partition, std::string& why);
    int check(const uint8_t* boot, uint64_t offset, uint64_t imageSize, std::string& why);
    int loadFat(std::string& why);

    // The FAT, held whole in memory; changed sectors go to every copy on commit.
    uint32_t next(uint32_t cluster) const;
    void setNext(uint32_t cluster, uint32_t value);
    uint32_t endMark() const;
    bool isEnd(uint32_t value) const;
    bool valid(uint32_t cluster) const { return cluster >= 2 && cluster < g_.clusters + 2; }
    uint32_t allocate(uint32_t after);  // a free cluster marked as a chain's end, or 0
    void freeChain(uint32_t first);
    int chain(uint32_t first, std::vector<uint32_t>& out) const;
    int commitFat();
    int writeFsInfo(bool known);

    int put(uint64_t at, const void* data, size_t count);
    int get(uint64_t at, void* data, size_t count) const;
    uint64_t clusterAt(uint32_t cluster) const;
    int zeroCluster(uint32_t cluster);
    void now(uint16_t& time, uint16_t& date) const;

    // Directories (directory.cpp).
    uint32_t rootFirst() const;
    uint32_t firstOf(const uint8_t* entry) const;
    void setFirstOf(uint8_t* entry, uint32_t cluster) const;
    int loadDir(uint32_t first, Dir& d) const;
    uint64_t entryAt(const Dir& d, size_t index) const;
    int storeEntry(const Dir& d, size_t index);
    int freeSlot(Dir& d, size_t& index);
    int findIn(const Dir& d, const uint8_t* name, size_t& index) const;
    int resolve(const Path& path, Found& f) const;
    int openDirectory(const Path& path, Dir& d) const;
    void longNameOf(const Dir& d, size_t index, std::vector<size_t>& out) const;
    int storeEntries(const Dir& d, size_t lo, size_t hi);
    int eraseEntry(Dir& d, size_t index);
    OpenFile* openAt(uint32_t dirFirst, size_t index);

    // Open files (files.cpp).
    OpenFile* file(int id) const;
    int openFound(const Found& f);
    int transfer(OpenFile& f, uint32_t pos, uint8_t* in, const uint8_t* out, uint32_t count, uint32_t& done);
    void grow(OpenFile& f, uint64_t end);
    int zeroFill(OpenFile& f, uint32_t from, uint32_t to);
    int syncEntry(OpenFile& f);
    int release(OpenFile& f);

    Geometry g_;
    std::string path_;
    int fd_ = -1;
    bool readOnly_ = false;
    uint64_t fatAt_ = 0, rootAt_ = 0, dataAt_ = 0;  // byte offsets in the image
    std::vector<uint8_t> fat_;
    std::vector<bool> fatDirty_;  // per sector
    bool anyFatDirty_ = false;
    uint32_t activeFat_ = 0;      // FAT32 with mirroring off: the one copy in use
    bool mirrored_ = true;
    uint32_t free_ = 0;
    uint32_t hint_ = 2;
    bool fsInfoKnown_ = true;     // the image's FSInfo free count is right
    bool writingFsInfo_ = false;
    bool wrote_ = false;  // since the last flush to the disk
    std::vector<std::unique_ptr<OpenFile>> files_;
    std::function<void(uint16_t&, uint16_t&)> clock_;
    std::function<void(uint64_t, size_t)> observer_;
};

}  // namespace pc::dos::fat
