#pragma once

#include <QMap>
#include <QString>

namespace report {

// Report parameters by name; a name that is absent reads as empty text.
using Params = QMap<QString, QString>;

} // namespace report
