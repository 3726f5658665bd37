/*
 * Keeps one constant set of sizes and limits for each format and hands out references that stay
 * valid until the program ends.
 */
#include "tests/support/mdb/jet_layout.h"

namespace nadbavka::mdb {

const JetLayout& layoutOf(Format format)
{
    static const JetLayout jet3{Format::Jet3, 2048, 8, 1, (1u << 30) / 2048, 128, 512};
    static const JetLayout jet4{Format::Jet4, 4096, 12, 2, (1u << 31) / 4096, 64, 1024};
    return format == Format::Jet3 ? jet3 : jet4;
}

} // namespace nadbavka::mdb
