#pragma once

#include "report/project.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace nadbavka::reportcheck {

// Something a report asks of the program that runs it, and where the
// project file says so.
struct Reference {
    enum class Kind { Parameter, FileNameParameter, Connection, Field };

    Kind kind = Kind::Parameter;
    QString name;
    QString connection;    // a field's: the connection of its detail band
    report::SourcePos pos; // the attribute that names it
};

// The parameters, connections and fields that the report `reportName` uses,
// and the parameters of the project's pdf-name, in the order of the file.
// For the bytes of a file that loads as a project.
std::vector<Reference> projectReferences(const QByteArray& bytes, const QString& reportName);

} // namespace nadbavka::reportcheck
