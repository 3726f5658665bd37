/*
 * Reads the project's XML once from start to end and records each name that one report asks for,
 * with the place of the attribute that gives it. Findings are added as their tags are met, which
 * gives them the file's order. The connection of the latest detail tag is remembered and attached
 * to the fields after it.
 */
#include "report_check/project_references.h"

#include "report/file_name_pattern.h"
#include "report/source_locator.h"

#include <QXmlStreamReader>

namespace nadbavka::reportcheck {

std::vector<Reference> projectReferences(const QByteArray& bytes, const QString& reportName)
{
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    const report::SourceLocator source(bytes, xml);
    std::vector<Reference> found;
    // Reads the element the reader stands on, so it must be called before the next readNext(). A
    // missing attribute is recorded too, with an empty name.
    const auto add = [&](Reference::Kind kind, const char* attribute, const QString& connection = {}) {
        const QString name = xml.attributes().value(QLatin1String(attribute)).toString();
        found.push_back({kind, name, connection, source.attribute(source.offset(), QString::fromLatin1(attribute))});
    };
    bool inReport = false;
    QString connection;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView element = xml.qualifiedName();
        if (token == QXmlStreamReader::EndElement && element == u"report")
            inReport = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (element == u"project") {
            const QString pattern = xml.attributes().value(QLatin1String("pdf-name")).toString();
            const report::SourcePos at = source.attribute(source.offset(), QStringLiteral("pdf-name"));
            // The pattern may name several parameters; they all share the position of the one
            // attribute.
            for (const QString& name : report::FileNamePattern::parameters(pattern))
                found.push_back({Reference::Kind::FileNameParameter, name, {}, at});
        } else if (element == u"report") {
            // Decided anew at each report tag, so elements of the project's other reports are
            // skipped below.
            inReport = xml.attributes().value(QLatin1String("name")) == reportName;
        } else if (!inReport) {
            continue;
        } else if (element == u"detail") {
            connection = xml.attributes().value(QLatin1String("connection")).toString();
            add(Reference::Kind::Connection, "connection");
        } else if (element == u"param") {
            add(Reference::Kind::Parameter, "name");
        } else if (element == u"field") {
            add(Reference::Kind::Field, "name", connection);
        }
    }
    return found;
}

} // namespace nadbavka::reportcheck
