/*
 * Turns one XML element's attributes into text, numbers and choices, and throws ProjectSyntaxError
 * at the place of a wrong one. The constructor rejects names outside the allowed list, so the
 * getters need only judge values. Their errors go through the fail functions, which work out a
 * position from the remembered tag end and finish in the one overload that throws.
 */
#include "report/attribute_reader.h"

#include "report/project_syntax_error.h"

#include <cmath>

namespace report {

// The offset is taken now, while the XML reader still stands on this tag, so that later errors are
// located from it even after reading has moved on. The locator is held by reference and must
// outlive this object.
AttributeReader::AttributeReader(const QString& element, const QXmlStreamAttributes& attributes,
                                 const SourceLocator& source, std::initializer_list<const char*> allowed)
    : element_(element), attributes_(attributes), source_(source), tagEnd_(source.offset())
{
    for (const QXmlStreamAttribute& attribute : attributes_) {
        bool known = false;
        for (const char* name : allowed)
            known = known || attribute.qualifiedName() == QLatin1String(name);
        if (!known) {
            failAt(source_.attribute(tagEnd_, attribute.qualifiedName().toString()),
                   QStringLiteral("unknown attribute \"%1\"").arg(attribute.qualifiedName()));
        }
    }
}

bool AttributeReader::has(const char* name) const
{
    return attributes_.hasAttribute(QLatin1String(name));
}

QString AttributeReader::text(const char* name, const QString& fallback) const
{
    if (!has(name))
        return fallback;
    return attributes_.value(QLatin1String(name)).toString();
}

QString AttributeReader::required(const char* name) const
{
    // A missing attribute and an empty one both give an empty string here, so one test catches
    // both.
    const QString value = text(name);
    if (value.isEmpty()) {
        failAt(name, QStringLiteral("the attribute \"%1\" is missing or empty").arg(QLatin1String(name)));
    }
    return value;
}

double AttributeReader::number(const char* name, double min, double max, double fallback) const
{
    if (!has(name))
        return fallback;
    const QString value = text(name);
    bool ok = false;
    const double result = value.toDouble(&ok);
    // NaN compares false with both limits, so only the finite test stops it. The limits themselves
    // are allowed.
    if (!ok || !std::isfinite(result) || result < min || result > max) {
        failValue(name, value, QStringLiteral("a number from %1 to %2").arg(min).arg(max));
    }
    return result;
}

double AttributeReader::requiredNumber(const char* name, double min, double max) const
{
    if (!has(name))
        fail(QStringLiteral("the attribute \"%1\" is missing").arg(QLatin1String(name)));
    // The 0.0 is never returned, since the attribute is known to be there.
    return number(name, min, max, 0.0);
}

bool AttributeReader::boolean(const char* name, bool fallback) const
{
    return choice<bool>(name, {{"true", true}, {"false", false}}, fallback);
}

SourcePos AttributeReader::position() const
{
    return source_.tagStart(tagEnd_);
}

SourcePos AttributeReader::position(const char* name) const
{
    return source_.attribute(tagEnd_, QString::fromLatin1(name));
}

void AttributeReader::fail(const QString& what) const
{
    failAt(position(), what);
}

void AttributeReader::failAt(const char* name, const QString& what) const
{
    failAt(position(name), what);
}

void AttributeReader::failAt(SourcePos pos, const QString& what) const
{
    throw ProjectSyntaxError(pos, QStringLiteral("<%1>: %2").arg(element_, what));
}

void AttributeReader::failValue(const char* name, const QString& value, const QString& expected) const
{
    // One arg() call fills all three places in a single pass, so a "%3" inside the value is not
    // taken for a placeholder.
    failAt(name,
           QStringLiteral("the attribute \"%1\" has the value \"%2\"; expected %3")
               .arg(QLatin1String(name), value.left(40), expected));
}

} // namespace report
