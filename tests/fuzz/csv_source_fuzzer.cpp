// Fuzz target: a CSV card file as nadbavka-import reads it, from any bytes
// at all. Whatever they are, the reading ends, in rows or in one line that
// says why; every value it gives is UTF-8 within the bound on a value, and
// what it says holds no control character of the file's.
#include "fuzz_support.h"

#include "import/csv_source.h"
#include "import/import_error.h"
#include "import/utf8_text.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The bytes as a file of its own, as the tool opens one.
int fileOf(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("cards.csv", MFD_CLOEXEC);
    if (fd < 0)
        fuzzsupport::fail("memfd_create");
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0)
            fuzzsupport::fail("write");
        done += static_cast<std::size_t>(wrote);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

void checkMessage(const std::string& said)
{
    for (const char c : said)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            fuzzsupport::fail("a control character in a message");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nadbavka::import;
    auto reader = std::make_unique<CsvReader>(fileOf(data, size), "cards.csv", std::chrono::seconds(1));
    try {
        CsvSource source(std::move(reader), {"delo", "nampns", "adres", "pstind"});
        SourceRow row;
        while (source.next(row))
            for (const auto& field : row.fields)
                if (field && (field->size() > CsvReader::longestValue || !isUtf8(*field)))
                    fuzzsupport::fail("a value the reader should have refused");
    } catch (const ImportError& error) {
        checkMessage(error.what());
    }
    return 0;
}
