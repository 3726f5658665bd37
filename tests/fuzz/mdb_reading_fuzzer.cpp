// Fuzz target: an Access file read as nadbavka-import reads one, through
// the whole contained reading: libmdb in a child process of its own, the
// rows across the pipe, every frame checked on this side. Whatever the
// file holds, and however libmdb fares on it (a crash, a loop, memory
// without end), the reading ends within its watchdog, in rows or in one
// line that names the file and says why; every value is UTF-8 within the
// bound; no row beyond the count the table declares; and the child
// process is gone, with every descriptor it was given.
#include "fuzz_support.h"

#include "import/contained_mdb_source.h"
#include "import/import_error.h"
#include "import/row_channel.h"
#include "import/utf8_text.h"

#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int fileOf(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("carta.mdb", MFD_CLOEXEC);
    if (fd < 0)
        fuzzsupport::fail("memfd_create");
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0)
            fuzzsupport::fail("write");
        done += static_cast<std::size_t>(wrote);
    }
    return fd;
}

// The processes this thread has started and not yet reaped (the
// sanitizers' symbolizer among them, which the fuzzer may start between
// two inputs).
std::set<std::string> children()
{
    std::ifstream list("/proc/self/task/" + std::to_string(gettid()) + "/children");
    std::set<std::string> pids;
    for (std::string pid; list >> pid;)
        pids.insert(pid);
    return pids;
}

int lowestFreeDescriptor()
{
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(fd);
    return fd;
}

// How the reading ended, each way by a path of its own, so that the
// fuzzer tells inputs apart by what became of them in the child.
void classify(const std::string& said)
{
    for (const char* kind : {"crashed", "no row came", "of memory", "processor time", "never needs", "sent what no",
                             "not UTF-8", "more come", "before its last row", "cannot read"})
        if (said.find(kind) != std::string::npos)
            return;
}

void checkMessage(const std::string& said, const std::string& file)
{
    for (const char c : said)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            fuzzsupport::fail("a control character in a message");
    if (said.rfind(file, 0) != 0)
        fuzzsupport::fail("a message that does not name the file");
    classify(said);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nadbavka::import;
    const int freeBefore = lowestFreeDescriptor();
    const std::set<std::string> childrenBefore = children();
    const int fd = fileOf(data, size);
    const std::string file = "/proc/self/fd/" + std::to_string(fd);
    MdbSourceOptions options;
    options.columns = {"delo", "nampns", "adres", "pstind"};
    if (size > 0 && (data[size - 1] & 1)) // some inputs read the first table there is by another name
        options.table = "Employees";
    try {
        ContainedMdbSource source(file, options, ReadingLimits{std::chrono::seconds(1), std::size_t(256) << 20});
        SourceRow row;
        long long rows = 0;
        while (source.next(row)) {
            ++rows;
            if (rows > *source.declaredRows())
                fuzzsupport::fail("more rows than the table declares");
            for (const auto& field : row.fields)
                if (field && (field->size() > channel::longestValue || !isUtf8(*field)))
                    fuzzsupport::fail("a value the reading should have refused");
        }
    } catch (const ImportError& error) {
        checkMessage(error.what(), file);
    }
    close(fd);
    for (const std::string& child : children())
        if (!childrenBefore.contains(child))
            fuzzsupport::fail("a reading process outlived its source");
    if (lowestFreeDescriptor() != freeBefore)
        fuzzsupport::fail("a descriptor left open");
    return 0;
}
