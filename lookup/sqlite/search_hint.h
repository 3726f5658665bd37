#pragma once

#include <QVariant>
#include <string>
#include <vector>

namespace lookup {

// One parameter value, as the connection hands it to SQLite.
struct BoundValue {
    enum class Kind { Null, Integer, Real, Text16, Blob };
    Kind kind = Kind::Null;
    long long integer = 0;
    double real = 0;
    std::string bytes; // UTF-16 code units in the machine's order (Text16), or the bytes (Blob)
};

// The values the next statement over the indexed table will run with,
// told before it is prepared: the pensioner query, whose first parameter
// is the number and whose second is the name pattern. The next statement
// prepared over the table takes it (armed or not) and it is gone; only
// that statement may run with it.
struct SearchHint {
    bool armed = false;
    BoundValue number;
    BoundValue pattern;
};

// The hint for a statement about to run with these parameters, each bound
// as the Qt SQLite driver binds it; not armed if a value is of a kind the
// driver binds otherwise.
SearchHint searchHintFor(const std::vector<QVariant>& parameters);

} // namespace lookup
