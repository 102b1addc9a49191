/*
 * Holds a file as mapped memory behind two owners, one read-only and one read-write with a size
 * fixed at construction. Constructing either one just stores its name (and size); Open makes the
 * mapping, and the other methods go by whether m_map holds one. Running out of memory while
 * mapping ends the program, while other failures are shown or logged and give null.
 */
#include "data/mmf.h"

#include "base/report.h"
#include "platform/message_box.h"

#include <cstring>
#include <new>

namespace {

// The system ran out of memory or address space: the application's out-of-memory handler (the
// handler of failed allocations) shows its box and ends the program.
[[noreturn]] void outOfMemory(const char* who, const std::string& name)
{
    // With no handler installed, or with one that returns, control falls through to the fatal
    // report, since this function must not return.
    if (std::new_handler handler = std::get_new_handler()) handler();
    ZQReport::fatal("%s: out of memory mapping '%s'.\n", who, name.c_str());
}

void mmfBox(const char* format, const std::string& name, int error)
{
    char text[1200];
    std::snprintf(text, sizeof text, format, name.c_str(), error);
    platform::messageBox(text, "MMF Error", platform::MessageBoxIcon::Error);
}

// Runs in the constructors' initializer lists, because building a std::string from a null pointer
// is undefined and a check in the constructor body would come too late.
const char* checkedName(const char* name)
{
    if (name == nullptr) ZQReport::fatal("CMMF::setName: new_name == NULL\n");
    return name;
}

}  // namespace

CMMF::CMMF(const char* name) : m_name(checkedName(name))
{
    ZQReport::debug("CMMF::CMMF: begin. file '%s'\n", m_name.c_str());
}

CMMF::~CMMF() { Close(); }

const uint8_t* CMMF::Open()
{
    if (m_map) return m_map->data();
    if (m_name.empty()) return nullptr;
    platform::MappedFile::Failure failure;
    m_map = platform::MappedFile::openReadOnly(m_name, &failure);
    if (m_map) return m_map->data();
    if (failure.outOfMemory) outOfMemory("CMMF::Open", m_name);
    if (failure.stage == platform::MappedFile::Stage::Open)
        mmfBox("Failed to open mmf %s: Error %d.", m_name, failure.error);
    else
        mmfBox("Failed to create mapping for mmf %s: Error %d.", m_name, failure.error);
    return nullptr;
}

int64_t CMMF::Read(int64_t offset, int64_t length, void* destination)
{
    uint64_t size = Size();
    // The offset is compared with the size before the subtraction, so size - offset cannot wrap.
    // With 100 bytes mapped, 20 bytes at 90 fail because 20 > 10, while 0 bytes at 100 pass and
    // also return 0.
    if (!m_map || !destination || offset < 0 || length < 0 || static_cast<uint64_t>(offset) > size ||
        static_cast<uint64_t>(length) > size - static_cast<uint64_t>(offset)) {
        ZQReport::error("CMMF::Read: %lld bytes at %lld are not inside '%s' (%llu bytes).\n",
                        static_cast<long long>(length), static_cast<long long>(offset), m_name.c_str(),
                        static_cast<unsigned long long>(size));
        return 0;
    }
    std::memcpy(destination, m_map->data() + offset, static_cast<size_t>(length));
    return length;
}

void CMMF::Close()
{
    if (!m_map) return;
    // The damage flag belongs to the mapping, so it has to be read before the reset.
    if (m_map->damaged())
        ZQReport::error("CMMF::Close: file '%s' shrank while it was mapped; part of it read as zeros.\n",
                        m_name.c_str());
    m_map.reset();
}

CMMF_Wr::CMMF_Wr(const char* name, int64_t size) : m_name(checkedName(name)), m_size(size)
{
    ZQReport::debug("CMMF_Wr::CMMF_Wr(const char *theName, int theSize): begin.\n");
}

CMMF_Wr::~CMMF_Wr()
{
    // After Discard, or without a successful Open, m_map is empty and nothing is flushed.
    if (m_map && !m_map->flush())
        ZQReport::error("CMMF_Wr::~CMMF_Wr: cannot write '%s' back.\n", m_name.c_str());
    m_map.reset();
}

uint8_t* CMMF_Wr::Open()
{
    if (m_map) return m_map->writableData();
    // A negative size must stop here: the cast to uint64_t below would turn -1 into an enormous
    // one. The error number is 0 because no system call was made.
    if (m_size <= 0) {
        ZQReport::error("CMMF_Wr::Open: Failed to create mapping for mmf_wr %s: Error %d.\n", m_name.c_str(), 0);
        return nullptr;
    }
    platform::MappedFile::Failure failure;
    m_map = platform::MappedFile::openReadWrite(m_name, static_cast<uint64_t>(m_size), &failure);
    if (m_map) return m_map->writableData();
    if (failure.outOfMemory) outOfMemory("CMMF_Wr::Open", m_name);
    if (failure.stage == platform::MappedFile::Stage::Open) {
        mmfBox("Failed to open mmf_wr %s: Error %d.", m_name, failure.error);
    } else {
        ZQReport::error("CMMF_Wr::Open: Failed to create mapping for mmf_wr %s: Error %d.\n", m_name.c_str(),
                        failure.error);
    }
    return nullptr;
}

void CMMF_Wr::Discard() { m_map.reset(); }
