/*
 * Loads the sound index and its data file whole into memory and serves items as pointers into that
 * copy. open() must succeed before record() or item() finds anything, and opening again ends the
 * life of pointers handed out before. Records are checked against the data when an item is asked
 * for, so a bad one costs only its own item.
 */
#include "core/sound_files.h"

#include "core/report.h"

#include <fstream>
#include <iterator>

namespace {
bool readWhole(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int32_t le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, so a top byte of 128 or more does not
    // overflow an int. Four bytes of 0xFF give -1, the offset that means no item.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

bool SoundFiles::open(const std::string& dir, std::string* error)
{
    // Emptied first, so a failed open leaves count() at 0 and not the former folder's records.
    m_records.clear();
    m_data.clear();
    std::vector<uint8_t> index;
    std::string indexPath = dir + "/soundidx.mul";
    std::string dataPath = dir + "/sound.mul";
    if (!readWhole(indexPath, index)) {
        if (error) *error = "cannot read '" + indexPath + "'";
        return false;
    }
    if (!readWhole(dataPath, m_data)) {
        if (error) *error = "cannot read '" + dataPath + "'";
        return false;
    }
    if (index.size() % kRecordBytes != 0)
        ZQReport::warning("SoundFiles::open: '%s' ends in a partial record; it is ignored.\n", indexPath.c_str());
    m_records.reserve(index.size() / kRecordBytes);
    // A 30-byte index gives two records; its last 6 bytes are left out.
    for (size_t at = 0; at + kRecordBytes <= index.size(); at += kRecordBytes)
        m_records.push_back(Record{le32(&index[at]), le32(&index[at + 4]), le32(&index[at + 8])});
    return true;
}

bool SoundFiles::record(int n, Record& out) const
{
    if (n < 0 || n >= count()) return false;
    out = m_records[n];
    return true;
}

const uint8_t* SoundFiles::item(int n, int32_t* length, int32_t* extra) const
{
    Record r;
    if (!record(n, r) || r.offset == -1) return nullptr;
    // The signs are tested before the casts, which would turn a negative value into a huge one; in
    // 64 bits the sum cannot wrap.
    if (r.offset < 0 || r.length < 0 ||
        static_cast<uint64_t>(r.offset) + static_cast<uint64_t>(r.length) > m_data.size()) {
        ZQReport::error("SoundFiles::item: item %d (offset %d, length %d) lies outside sound.mul (%zu bytes).\n", n,
                        r.offset, r.length, m_data.size());
        return nullptr;
    }
    if (length) *length = r.length;
    if (extra) *extra = r.extra;
    return m_data.data() + r.offset;
}
